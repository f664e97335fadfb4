#pragma once
// A server library's description: its type library (name, version, GUID,
// help string), its classes with their interfaces, the class factories
// (multi-instance) and registration. A server defines one and exports the
// four entries with AUTOMATION_SERVER_ENTRIES:
//
//   const TypeLibrary& SampleLibrary() {
//     static const TypeLibrary library(
//         "AutomationSample", GuidLiteral("{...}"), "Automation Sample Library",
//         {Class<Ledger>(GuidLiteral("{...}"), "Ledger", "Ledger Object"),
//          Class<Entry>(GuidLiteral("{...}"), "Entry", "Entry Object")});
//     return library;
//   }
//   AUTOMATION_SERVER_ENTRIES(SampleLibrary())
//
// Program ids are the library name, a full stop and the class name
// ("AutomationSample.Ledger"), with ".<major version>" for the versioned one.

#include <functional>
#include <string>
#include <vector>

#include "platform/automation/server/server_object.h"

namespace tavinor::automation {

struct ClassEntry {
  GUID class_id{};
  std::string name;  // "Ledger"
  std::string help;  // "Ledger Object"
  std::string threading_model = "Apartment";
  // A failed creation is first shown to the user: a message box titled
  // "DAX Error" with the error's text (a full stop added when it has none).
  bool show_creation_errors = false;
  // The member tables of its interfaces, the default one first.
  std::vector<const InterfaceDescription* (*)()> interfaces;
  // Makes a new object and asks it for the interface.
  std::function<HRESULT(const IID& iid, void** object)> create;
};

namespace detail {
template <class I>
const InterfaceDescription* DescriptionOf() {
  return &I::members();
}
template <class T>
struct InterfacesOf;
template <class Derived, class Default, class... More>
struct InterfacesOf<ServerObject<Derived, Default, More...>> {
  static std::vector<const InterfaceDescription* (*)()> Get() {
    return {&DescriptionOf<Default>, &DescriptionOf<More>...};
  }
};
template <class Derived, class Default, class... More>
InterfacesOf<ServerObject<Derived, Default, More...>> BaseOf(const ServerObject<Derived, Default, More...>*);
}  // namespace detail

// A class whose objects are made by make(), which returns the new object's
// default interface (ComPtr) or throws; the failure reaches the client as a
// failed creation with error information.
template <class T, class Make>
ClassEntry Class(const GUID& class_id, std::string name, std::string help, Make make) {
  ClassEntry entry;
  entry.class_id = class_id;
  entry.name = std::move(name);
  entry.help = std::move(help);
  entry.interfaces = decltype(detail::BaseOf(static_cast<const T*>(nullptr)))::Get();
  entry.create = [make = std::move(make)](const IID& iid, void** object) -> HRESULT {
    return Guard(T::kProgId, [&] { return make()->QueryInterface(iid, object); });
  };
  return entry;
}

// The same entry, with failed creations shown to the user (see ClassEntry).
inline ClassEntry ShowingCreationErrors(ClassEntry entry) {
  entry.show_creation_errors = true;
  return entry;
}

// A class whose objects are made with T's default constructor.
template <class T>
ClassEntry Class(const GUID& class_id, std::string name, std::string help) {
  return Class<T>(class_id, std::move(name), std::move(help), [] { return New<T>(); });
}

class TypeLibrary {
 public:
  TypeLibrary(std::string name, const GUID& guid, std::string help, std::vector<ClassEntry> classes,
              int major = 1, int minor = 0, uint32_t locale = 0x409);

  const std::string& name() const { return name_; }
  const GUID& guid() const { return guid_; }
  const std::string& help() const { return help_; }
  int major() const { return major_; }
  int minor() const { return minor_; }
  const std::vector<ClassEntry>& classes() const { return classes_; }
  // The interfaces of all classes, each once, in class order.
  std::vector<const InterfaceDescription*> Interfaces() const;
  // "AutomationSample.Ledger".
  std::string ProgIdOf(const ClassEntry& entry) const { return name_ + "." + entry.name; }

  // DllGetClassObject: a class factory for the class.
  HRESULT GetClassObject(const CLSID& class_id, const IID& iid, void** object) const;
  // DllRegisterServer / DllUnregisterServer for the library at the path;
  // failures leave error information.
  HRESULT Register(const std::string& library) const;
  HRESULT Unregister(const std::string& library) const;

 private:
  std::string name_;
  GUID guid_;
  std::string help_;
  std::vector<ClassEntry> classes_;
  int major_, minor_;
  uint32_t locale_;
};

namespace server {
// The path of the server library this code is linked into.
std::string ThisLibraryPath();
// S_OK when no object, factory or lock of this library is alive, else S_FALSE.
HRESULT CanUnloadNow();
}  // namespace server

}  // namespace tavinor::automation

// Defines the four exported entries of an in-process server from an
// expression giving its TypeLibrary.
#define AUTOMATION_SERVER_ENTRIES(type_library)                                                 \
  extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(                 \
      const CLSID* class_id, const IID* iid, void** object) {                                   \
    if (!class_id || !iid || !object) return E_POINTER;                                         \
    return (type_library).GetClassObject(*class_id, *iid, object);                              \
  }                                                                                             \
  extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {                \
    return ::tavinor::automation::server::CanUnloadNow();                                       \
  }                                                                                             \
  extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {              \
    return (type_library).Register(::tavinor::automation::server::ThisLibraryPath());           \
  }                                                                                             \
  extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {            \
    return (type_library).Unregister(::tavinor::automation::server::ThisLibraryPath());         \
  }
