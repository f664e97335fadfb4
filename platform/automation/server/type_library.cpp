/*
 * Turns a TypeLibrary's class entries into the exported server entries. GetClassObject makes a new
 * ClassFactory for a matching class id, and each CreateInstance calls that entry's create function
 * to make a new object. Register and Unregister load the registry file, replace what is recorded
 * for this library path and save it back; an exception becomes SELFREG_E_CLASS with error
 * information. Factories and server locks raise the module count, so CanUnloadNow answers S_OK
 * only after they and all objects are gone.
 */
#include "platform/automation/server/type_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>

#include "platform/automation/error_info.h"
#include "platform/automation/registry.h"
#include "platform/ui/message_service.h"

namespace tavinor::automation {
namespace {

// Its address lies inside this library, so dladdr on it names this library's file rather than the
// host program's.
const char kModuleMarker = 0;

// Tells the user why an object could not be made; the error information
// stays for the client.
void ShowCreationError(HRESULT status) {
  // Taking the error information clears it, so it is set again below for the client.
  std::optional<ErrorInfo> info = TakeErrorInfo();
  std::string text = info ? info->description : DescribeStatus(status);
  // For example, "Disk full" becomes "Disk full.", and empty text becomes ".".
  if (text.empty() || text.back() != '.') text += '.';
  ui::Show("DAX Error", text, ui::Icon::Error);
  if (info) SetErrorInfo(info->description, info->source);
}

// Multi-instance: every CreateInstance makes a new object. A factory keeps
// its library loaded while it lives.
class ClassFactory final : public IClassFactory {
 public:
  // entry_ refers into the library's classes_, so the TypeLibrary must outlive every factory.
  explicit ClassFactory(const ClassEntry& entry) : entry_(entry) { module::Lock(); }
  ~ClassFactory() override { module::Unlock(); }
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  HRESULT QueryInterface(const IID& interface_id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(interface_id == IUnknown::iid) && !(interface_id == IClassFactory::iid)) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT CreateInstance(IUnknown* outer, const IID& interface_id, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Cleared first, so any error information after a failure comes from this creation.
    ClearErrorInfo();
    const HRESULT status = entry_.create(interface_id, object);
    if (FAILED(status)) {
      *object = nullptr;
      if (entry_.show_creation_errors) ShowCreationError(status);
    }
    return status;
  }
  // A nonzero argument raises the module count and zero lowers it, so each unlock should follow a
  // lock.
  HRESULT LockServer(int32_t lock) override {
    if (lock) {
      module::Lock();
    } else {
      module::Unlock();
    }
    return S_OK;
  }

 private:
  const ClassEntry& entry_;
  uint32_t references_ = 0;
};

}  // namespace

TypeLibrary::TypeLibrary(std::string name, const GUID& guid, std::string help, std::vector<ClassEntry> classes,
                         int major, int minor, uint32_t locale)
    : name_(std::move(name)),
      guid_(guid),
      help_(std::move(help)),
      classes_(std::move(classes)),
      major_(major),
      minor_(minor),
      locale_(locale) {}

std::vector<const InterfaceDescription*> TypeLibrary::Interfaces() const {
  std::vector<const InterfaceDescription*> all;
  for (const ClassEntry& c : classes_) {
    for (auto describe : c.interfaces) {
      const InterfaceDescription* d = describe();
      // Classes can share an interface, and an interface's description has one address, so
      // comparing pointers keeps each interface once.
      if (std::find(all.begin(), all.end(), d) == all.end()) all.push_back(d);
    }
  }
  return all;
}

HRESULT TypeLibrary::GetClassObject(const CLSID& class_id, const IID& iid, void** object) const {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ClassEntry& c : classes_) {
    if (c.class_id == class_id) {
      // The ComPtr holds the factory while QueryInterface runs; if the interface is refused, the
      // factory is deleted when the ComPtr goes out of scope.
      ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Share(new ClassFactory(c));
      return factory->QueryInterface(iid, object);
    }
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT TypeLibrary::Register(const std::string& library) const {
  try {
    const std::filesystem::path path = Registry::DefaultPath();
    Registry registry = Registry::Load(path);
    // Removing the earlier entries for this path first means classes and interfaces that are no
    // longer present do not linger.
    registry.RemoveLibrary(library);
    registry.Put(TypeLibraryRegistration{guid_, name_, major_, minor_, help_, locale_, library});
    for (const InterfaceDescription* d : Interfaces()) {
      registry.Put(InterfaceRegistration{d->iid(), d->name(), d->help(), d->function_count(), guid_});
    }
    for (const ClassEntry& c : classes_) {
      ClassRegistration entry;
      entry.class_id = c.class_id;
      entry.name = c.help;
      // With major version 1, this gives "AutomationSample.Ledger.1".
      entry.prog_id = ProgIdOf(c) + "." + std::to_string(major_);
      entry.version_independent_prog_id = ProgIdOf(c);
      entry.library = library;
      entry.threading_model = c.threading_model;
      entry.type_library = guid_;
      registry.Put(entry);
    }
    registry.Save(path);
    return S_OK;
  } catch (const std::exception& e) {
    SetErrorInfo(e.what(), name_);
    return SELFREG_E_CLASS;
  }
}

HRESULT TypeLibrary::Unregister(const std::string& library) const {
  try {
    const std::filesystem::path path = Registry::DefaultPath();
    Registry registry = Registry::Load(path);
    // The file is written only when something was removed, so unregistering a library that was
    // never registered leaves it untouched.
    if (registry.RemoveLibrary(library) > 0) registry.Save(path);
    return S_OK;
  } catch (const std::exception& e) {
    SetErrorInfo(e.what(), name_);
    return SELFREG_E_CLASS;
  }
}

namespace server {

std::string ThisLibraryPath() {
  Dl_info info{};
  if (::dladdr(&kModuleMarker, &info) == 0 || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  // Resolves relative paths and links; if that fails, the name as dladdr gave it is used. The
  // result is empty when dladdr finds nothing.
  return ::realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
}

HRESULT CanUnloadNow() { return module::Count() == 0 ? S_OK : S_FALSE; }

}  // namespace server

}  // namespace tavinor::automation
