#pragma once
// The per-user registry of automation classes: which library serves a class
// id, under which program ids, with which threading model, and the type
// libraries that registration describes.
//
// The file is $AUTOMATION_REGISTRY, or else
// $XDG_CONFIG_HOME/automation/registry.ini (~/.config/automation/...). It is
// plain text in sections:
//
//   [Class {E8F981D3-EAB8-4C2C-A00E-EE64EE887D6A}]
//   Name=Rovena Object
//   ProgID=Rovena.RovenaXtd.1
//   VersionIndependentProgID=Rovena.RovenaXtd
//   InprocServer=/usr/lib/librovena.so
//   ThreadingModel=Apartment
//   TypeLib={FE045DB3-2042-44E2-95A0-5A86FEBEAD97}
//
//   [TypeLib {FE045DB3-2042-44E2-95A0-5A86FEBEAD97}]
//   Name=Rovena
//   ...
//
// Every write replaces the file atomically (a temporary file in the same
// folder, then a rename), so a crash leaves the old file or the new one.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/interfaces.h"

namespace tavinor::automation {

struct ClassRegistration {
  GUID class_id{};
  std::string name;                // help string of the class
  std::string prog_id;             // "Rovena.RovenaXtd.1"
  std::string version_independent_prog_id;  // "Rovena.RovenaXtd"
  std::string library;             // absolute path of the server library
  std::string threading_model = "Apartment";
  std::optional<GUID> type_library;
};

struct InterfaceRegistration {
  GUID interface_id{};
  std::string name;
  std::string help;
  uint32_t function_count = 0;  // its own, after the seven of IUnknown and IDispatch
  GUID type_library{};
};

struct TypeLibraryRegistration {
  GUID guid{};
  std::string name;
  int major = 1;
  int minor = 0;
  std::string help;
  uint32_t locale = 0;
  std::string library;
};

// A registry file that cannot be read or written: says which file and why
// (with the line for a damaged file).
class AUTOMATION_API RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AUTOMATION_API Registry {
 public:
  // $AUTOMATION_REGISTRY or the default file in the user's config folder.
  static std::filesystem::path DefaultPath();

  // Reads the file; a missing or empty file is an empty registry. Throws
  // RegistryError for a file that cannot be read or is damaged.
  static Registry Load(const std::filesystem::path& path);
  // Writes the whole registry atomically, creating the folder when needed.
  // Throws RegistryError when it cannot.
  void Save(const std::filesystem::path& path) const;

  // Adds or replaces by id.
  void Put(const ClassRegistration& entry);
  void Put(const InterfaceRegistration& entry);
  void Put(const TypeLibraryRegistration& entry);
  // Removes every class, interface and type library served by the library;
  // returns how many entries went.
  size_t RemoveLibrary(const std::string& library);

  // Null when the class id is not registered.
  const ClassRegistration* FindClass(const GUID& class_id) const;
  // By program id or version-independent program id, ignoring case; null
  // when no class has it.
  const ClassRegistration* FindProgId(std::string_view prog_id) const;

  const std::vector<ClassRegistration>& classes() const { return classes_; }
  const std::vector<InterfaceRegistration>& interfaces() const { return interfaces_; }
  const std::vector<TypeLibraryRegistration>& type_libraries() const { return type_libraries_; }

  // The file's text, as Save writes it.
  std::string ToText() const;

 private:
  std::vector<ClassRegistration> classes_;
  std::vector<InterfaceRegistration> interfaces_;
  std::vector<TypeLibraryRegistration> type_libraries_;
};

}  // namespace tavinor::automation
