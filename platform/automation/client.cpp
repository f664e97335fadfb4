/*
 * Creates in-process automation objects and calls their members by name. CreateObject resolves a
 * program id or class id through the registry file and loads the server library with dlopen. It
 * then asks the library's DllGetClassObject for a class factory and creates the instance from it.
 * Loaded libraries are cached per path in a process-wide map under one mutex, and stay loaded
 * until FreeUnusedLibraries finds DllCanUnloadNow answering S_OK. InvokeByName turns a member name
 * into a dispid and calls Invoke with the arguments reversed, turning each failure into this
 * thread's error information. Get, Put and Call wrap it and throw through Check.
 */
#include "platform/automation/client.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/automation/registry.h"
#include "platform/automation/text.h"

namespace tavinor::automation {
namespace {

using GetClassObjectEntry = HRESULT (*)(const CLSID*, const IID*, void**);
using NoArgumentEntry = HRESULT (*)();

// The handle and both entry points are resolved once at load. Callers get copies out of the cache,
// so their handle stays usable only while the map still holds that path.
struct LoadedLibrary {
  void* handle = nullptr;
  GetClassObjectEntry get_class_object = nullptr;
  NoArgumentEntry can_unload_now = nullptr;
};

// Server libraries stay loaded until FreeUnusedLibraries finds them unused.
std::mutex libraries_mutex;
// The map is allocated and never deleted, so no destructor runs on it at process exit. It is keyed
// by the path string exactly as passed in.
std::map<std::string, LoadedLibrary>& Libraries() {
  static auto* libraries = new std::map<std::string, LoadedLibrary>();
  return *libraries;
}

// Records the description with source "automation" and returns the status unchanged, so a caller
// can write return Fail(...).
HRESULT Fail(HRESULT status, const std::string& description) {
  SetErrorInfo(description, "automation");
  return status;
}

// Returns a null pointer of type F when the library does not export the symbol.
template <class F>
F Entry(void* handle, const char* name) {
  return reinterpret_cast<F>(::dlsym(handle, name));
}

// Loads (or finds loaded) the library; sets error information on failure.
HRESULT Load(const std::string& path, LoadedLibrary& out) {
  // The whole look-up-or-load runs under the lock, so two threads loading one path at once leave
  // one map entry.
  std::lock_guard<std::mutex> lock(libraries_mutex);
  auto it = Libraries().find(path);
  if (it != Libraries().end()) {
    out = it->second;
    return S_OK;
  }
  // RTLD_NOW makes a missing dependency fail here rather than at the first call. RTLD_LOCAL keeps
  // this server's exports from resolving symbols in libraries loaded later.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return Fail(CO_E_DLLNOTFOUND,
                "The server library " + path + " cannot be loaded: " + (why ? why : "unknown reason") + ".");
  }
  LoadedLibrary library;
  library.handle = handle;
  library.get_class_object = Entry<GetClassObjectEntry>(handle, "DllGetClassObject");
  library.can_unload_now = Entry<NoArgumentEntry>(handle, "DllCanUnloadNow");
  // Both exports are required, because FreeUnusedLibraries calls can_unload_now on every cached
  // library. A rejected handle is closed and never cached.
  if (!library.get_class_object || !library.can_unload_now) {
    ::dlclose(handle);
    return Fail(CO_E_ERRORINDLL, "The library " + path +
                                     " is not an automation server: it does not export DllGetClassObject "
                                     "and DllCanUnloadNow.");
  }
  Libraries().emplace(path, library);
  out = library;
  return S_OK;
}

// The registry file is read from disk on every call, so registrations written since the last call
// are seen. A file that cannot be loaded is reported as REGDB_E_CLASSNOTREG with the loader's
// message.
HRESULT FindClass(std::string_view name, ClassRegistration& found) {
  const std::filesystem::path path = Registry::DefaultPath();
  Registry registry;
  try {
    registry = Registry::Load(path);
  } catch (const RegistryError& e) {
    return Fail(REGDB_E_CLASSNOTREG, e.what());
  }
  GUID class_id{};
  const ClassRegistration* entry = nullptr;
  // A leading brace means a class id only. Any other text is tried as a program id first, then as
  // a class id without braces. For example, "Sample.Ledger" is found by FindProgId, while a
  // 36-character GUID falls through to FindClass.
  if (!name.empty() && name.front() == '{') {
    if (!ParseGuid(name, class_id)) {
      return Fail(CO_E_CLASSSTRING, "'" + std::string(name) + "' is not a valid class id.");
    }
    entry = registry.FindClass(class_id);
    if (!entry) {
      return Fail(REGDB_E_CLASSNOTREG,
                  "Class " + FormatGuid(class_id) + " is not registered in " + path.string() + ".");
    }
  } else {
    entry = registry.FindProgId(name);
    if (!entry && ParseGuid(name, class_id)) entry = registry.FindClass(class_id);
    if (!entry) {
      return Fail(CO_E_CLASSSTRING, "Unknown program id '" + std::string(name) +
                                        "': no class of that name is registered in " + path.string() + ".");
    }
  }
  // The entry is copied out because the registry is local and is destroyed on return.
  found = *entry;
  return S_OK;
}

// The deferred fill-in is called on a copy before the description is read. An empty description
// falls back to the text of the member's scode, or of the Invoke status when scode is zero. The
// three strings are freed here, so the caller's EXCEPINFO must not be freed again.
HRESULT FromException(HRESULT status, const EXCEPINFO& info) {
  EXCEPINFO filled = info;
  if (filled.pfnDeferredFillIn) filled.pfnDeferredFillIn(&filled);
  std::string description = ToUtf8(filled.bstrDescription);
  if (description.empty()) description = DescribeStatus(filled.scode ? filled.scode : status);
  SetErrorInfo(description, ToUtf8(filled.bstrSource), filled.scode);
  SysFreeString(filled.bstrDescription);
  SysFreeString(filled.bstrSource);
  SysFreeString(filled.bstrHelpFile);
  return status;
}

}  // namespace

HRESULT CreateObject(std::string_view prog_id_or_class_id, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Cleared first so that error information left by an earlier call is never reported for this
  // one.
  ClearErrorInfo();
  ClassRegistration entry;
  if (HRESULT status = FindClass(prog_id_or_class_id, entry); FAILED(status)) return status;
  LoadedLibrary library;
  if (HRESULT status = Load(entry.library, library); FAILED(status)) return status;

  ComPtr<IClassFactory> factory;
  HRESULT status = library.get_class_object(&entry.class_id, &IClassFactory::iid, factory.PutVoid());
  // A factory call that succeeds but yields no factory is reported as CLASS_E_CLASSNOTAVAILABLE.
  // The message names the version-independent program id when one is registered.
  if (FAILED(status) || !factory) {
    return Fail(FAILED(status) ? status : CLASS_E_CLASSNOTAVAILABLE,
                "The library " + entry.library + " does not serve class " + FormatGuid(entry.class_id) + " (" +
                    (entry.version_independent_prog_id.empty() ? entry.prog_id : entry.version_independent_prog_id) +
                    ").");
  }
  // A null outer object means no aggregation.
  status = factory->CreateInstance(nullptr, iid, object);
  if (FAILED(status)) {
    *object = nullptr;
    // Error information the server set during CreateInstance is passed on with its description and
    // source, but without its scode. Otherwise a generic description is built from the status.
    if (std::optional<ErrorInfo> info = TakeErrorInfo()) {
      SetErrorInfo(info->description, info->source);
    } else {
      SetErrorInfo("Creating an object of class " + FormatGuid(entry.class_id) + " failed: " + DescribeStatus(status),
                   "automation");
    }
  }
  return status;
}

// DllCanUnloadNow runs while libraries_mutex is held, so it must not reach Load or this function
// on the same thread. erase returns the next element, so the iterator only advances by hand when
// an entry is kept.
size_t FreeUnusedLibraries() {
  std::lock_guard<std::mutex> lock(libraries_mutex);
  size_t unloaded = 0;
  for (auto it = Libraries().begin(); it != Libraries().end();) {
    if (it->second.can_unload_now() == S_OK) {
      ::dlclose(it->second.handle);
      it = Libraries().erase(it);
      ++unloaded;
    } else {
      ++it;
    }
  }
  return unloaded;
}

HRESULT RegisterServerLibrary(const std::string& path, bool unregister) {
  ClearErrorInfo();
  char resolved[PATH_MAX];
  // realpath gives an absolute path, so this function caches one library under one key whatever
  // relative spelling it is given. A missing file fails here, before dlopen.
  if (!::realpath(path.c_str(), resolved)) {
    return Fail(CO_E_DLLNOTFOUND, "The server library " + path + " does not exist.");
  }
  LoadedLibrary library;
  if (HRESULT status = Load(resolved, library); FAILED(status)) return status;
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto entry = Entry<NoArgumentEntry>(library.handle, name);
  if (!entry) {
    // Unloads the library again unless it already has live objects, along with any other cached
    // library that answers S_OK.
    FreeUnusedLibraries();
    return Fail(CO_E_ERRORINDLL, "The library " + std::string(resolved) + " does not export " + name + ".");
  }
  const HRESULT status = entry();
  // The server's error information is set aside before DllCanUnloadNow runs, and is restored below
  // only if the call failed.
  std::optional<ErrorInfo> info = TakeErrorInfo();
  FreeUnusedLibraries();
  if (FAILED(status)) {
    if (info) {
      SetErrorInfo(info->description, info->source);
    } else {
      // The status Fail returns is ignored; the entry's own status is returned below.
      Fail(status, std::string(name) + " of " + resolved + " failed: " + DescribeStatus(status));
    }
  }
  return status;
}

HRESULT InvokeByName(IDispatch* object, std::string_view name, uint16_t flags, const VARIANT* args,
                     uint32_t count, VARIANT* result) {
  ClearErrorInfo();
  if (!object) return Fail(E_POINTER, "No object to call '" + std::string(name) + "' on.");
  if (count > 0 && !args) return Fail(E_POINTER, "No arguments given for '" + std::string(name) + "'.");
  std::u16string wide = ToUtf16(name);
  OLECHAR* names[] = {wide.data()};
  DISPID id = DISPID_UNKNOWN;
  // Exactly one name is looked up, with locale 0, and any failure is reported as a missing member.
  HRESULT status = object->GetIDsOfNames(IID{}, names, 1, 0, &id);
  if (FAILED(status)) {
    return Fail(status, "The object has no member named '" + std::string(name) + "'.");
  }
  // Invoke takes the arguments last first.
  std::vector<VARIANT> reversed(args ? args : nullptr, args ? args + count : nullptr);
  std::reverse(reversed.begin(), reversed.end());
  DISPID put_id = DISPID_PROPERTYPUT;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  // For a put, the first reversed argument, which is the last natural one, is named
  // DISPID_PROPERTYPUT. A put with a count of 0 passes no named argument.
  DISPPARAMS params{reversed.data(), put ? &put_id : nullptr, count, put && count > 0 ? 1u : 0u};
  EXCEPINFO exception{};
  uint32_t argument_error = 0;
  // When the caller passes no result, the member writes into this local VARIANT, which is cleared
  // right after.
  VARIANT ignored;
  VariantInit(&ignored);
  status = object->Invoke(id, IID{}, 0, flags, &params, result ? result : &ignored, &exception, &argument_error);
  VariantClear(&ignored);
  if (status == DISP_E_EXCEPTION) return FromException(status, exception);
  if (FAILED(status)) {
    std::string description = DescribeStatus(status);
    // Every DescribeStatus text ends with a full stop, both the table entries and the hexadecimal
    // fallback, so this removes exactly that character.
    description.pop_back();  // the full stop
    description += " calling '" + std::string(name) + "'";
    // argument_error indexes the reversed array, so count - argument_error gives the 1-based
    // natural position. For example, with count 3 and argument_error 0, the failing argument is
    // the last one, "argument 3".
    if ((status == DISP_E_TYPEMISMATCH || status == DISP_E_OVERFLOW || status == DISP_E_PARAMNOTFOUND) &&
        argument_error < count) {
      description += " (argument " + std::to_string(count - argument_error) + ")";
    }
    return Fail(status, description + ".");
  }
  return status;
}

Variant Get(IDispatch* object, std::string_view name) {
  Variant result;
  // Reads a property with no arguments; Check throws Error with the description InvokeByName left
  // behind.
  Check(InvokeByName(object, name, DISPATCH_PROPERTYGET, nullptr, 0, result.Put()));
  return result;
}

void Put(IDispatch* object, std::string_view name, const Variant& value) {
  Check(InvokeByName(object, name, DISPATCH_PROPERTYPUT, &value.get(), 1, nullptr));
}

Variant Call(IDispatch* object, std::string_view name, std::initializer_list<Variant> args) {
  std::vector<VARIANT> raw;
  for (const Variant& a : args) raw.push_back(a.get());
  Variant result;
  // Both flags are passed, so a name that is a parameterless property also answers Call. raw holds
  // struct copies, and the Variants in args keep ownership.
  Check(InvokeByName(object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, raw.data(),
                     static_cast<uint32_t>(raw.size()), result.Put()));
  return result;
}

}  // namespace tavinor::automation
