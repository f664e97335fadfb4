/*
 * Reads and writes the class registry, a line-based text file of sections: a header naming a kind
 * and a GUID, followed by Name=Value lines. Load parses the text into sections, checks each kind's
 * required keys and adds each entry through Put, which replaces an earlier entry with the same id.
 * ToText writes type libraries, then interfaces, then classes. Save writes that text to a
 * temporary file in the same folder and renames it over the target, so a reader sees either the
 * whole old file or the whole new one. Damage or I/O failure throws RegistryError naming the file.
 */
#include "platform/automation/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/values/text.h"

namespace tavinor::automation {
namespace {

constexpr std::string_view kHeader =
    "# Automation class registry, written by regsvr and by servers registering themselves.\n";

// Spaces, tabs and carriage returns are trimmed, so files with CRLF line ends parse the same. A
// line that is all blanks becomes empty.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Values are single lines; a line break in a value would damage the file.
void CheckValue(const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos) {
    throw RegistryError("a registry value may not contain a line break: " + value);
  }
}

std::string ErrnoText() { return std::strerror(errno); }

// line is the header's line number, used for errors about required keys found missing after
// parsing.
struct Section {
  std::string kind;
  GUID id{};
  std::map<std::string, std::string> values;
  int line = 0;
};

class Parser {
 public:
  explicit Parser(std::filesystem::path path) : path_(std::move(path)) {}

  [[noreturn]] void Fail(int line, const std::string& why) const {
    throw RegistryError("The registry file " + path_.string() + " is damaged at line " +
                        std::to_string(line) + ": " + why);
  }

  // Lines starting with # or ; are comments. A header is split at its first space into kind and
  // GUID. Keys are compared case-sensitively, and a key given twice in one section is an error,
  // while an empty value is allowed.
  std::vector<Section> Parse(const std::string& text) const {
    std::vector<Section> sections;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
      ++line;
      const std::string content = Trimmed(raw);
      if (content.empty() || content[0] == '#' || content[0] == ';') continue;
      if (content.front() == '[') {
        if (content.back() != ']') Fail(line, "a section header ends in ']'");
        const std::string header = content.substr(1, content.size() - 2);
        const size_t space = header.find(' ');
        if (space == std::string::npos) Fail(line, "a section header names a kind and an id");
        Section s;
        s.kind = header.substr(0, space);
        s.line = line;
        if (s.kind != "Class" && s.kind != "Interface" && s.kind != "TypeLib") {
          Fail(line, "unknown section kind '" + s.kind + "'");
        }
        if (!ParseGuid(Trimmed(header.substr(space + 1)), s.id)) Fail(line, "not a GUID in the section header");
        sections.push_back(std::move(s));
        continue;
      }
      const size_t equals = content.find('=');
      if (equals == std::string::npos) Fail(line, "expected Name=Value");
      // A Name=Value line before any header has no section to join and is rejected.
      if (sections.empty()) Fail(line, "a value outside a section");
      const std::string key = Trimmed(std::string_view(content).substr(0, equals));
      if (key.empty()) Fail(line, "a value without a name");
      if (!sections.back().values.emplace(key, Trimmed(std::string_view(content).substr(equals + 1))).second) {
        Fail(line, "'" + key + "' given twice");
      }
    }
    return sections;
  }

  std::string Required(const Section& s, const std::string& key) const {
    auto it = s.values.find(key);
    // A key that is missing and a key with an empty value are both treated as absent.
    if (it == s.values.end() || it->second.empty()) Fail(s.line, s.kind + " section without " + key);
    return it->second;
  }

  static std::string Optional(const Section& s, const std::string& key) {
    auto it = s.values.find(key);
    return it == s.values.end() ? std::string() : it->second;
  }

  // Base 0 accepts "0x409" as hexadecimal, "010" as octal and "12" as decimal. Trailing characters
  // or a value above 32 bits fail, and a missing or empty key gives the fallback.
  uint32_t Number(const Section& s, const std::string& key, uint32_t fallback) const {
    const std::string text = Optional(s, key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || *end != 0 || value > 0xFFFFFFFFul) Fail(s.line, key + " is not a number");
    return static_cast<uint32_t>(value);
  }

  GUID Guid(const Section& s, const std::string& key) const {
    GUID g{};
    if (!ParseGuid(Required(s, key), g)) Fail(s.line, key + " is not a GUID");
    return g;
  }

 private:
  std::filesystem::path path_;
};

// An entry whose id equals an existing one overwrites it in place and keeps its position.
// Otherwise the entry is appended, so file order survives a load and save.
template <class Entry, class Id>
void PutById(std::vector<Entry>& list, const Entry& entry, Id Entry::*id) {
  for (Entry& e : list) {
    if (e.*id == entry.*id) {
      e = entry;
      return;
    }
  }
  list.push_back(entry);
}

}  // namespace

// AUTOMATION_REGISTRY wins, then XDG_CONFIG_HOME/automation/registry.ini, then
// HOME/.config/automation/registry.ini, then the temporary directory. Each variable that is set
// but empty counts as unset.
std::filesystem::path Registry::DefaultPath() {
  if (const char* explicit_path = std::getenv("AUTOMATION_REGISTRY"); explicit_path && *explicit_path) {
    return explicit_path;
  }
  std::filesystem::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    config = std::filesystem::path(home) / ".config";
  } else {
    config = std::filesystem::temp_directory_path();
  }
  return config / "automation" / "registry.ini";
}

Registry Registry::Load(const std::filesystem::path& path) {
  Registry registry;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // A missing file reads as an empty registry, so the first registration needs no file to exist.
    // Any other open failure throws.
    if (errno == ENOENT) return registry;
    throw RegistryError("The registry file " + path.string() + " cannot be read: " + ErrnoText());
  }
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) throw RegistryError("The registry file " + path.string() + " cannot be read.");
  const std::string text = content.str();
  // A NUL byte can only come from binary data, which is rejected before parsing.
  if (text.find('\0') != std::string::npos) {
    throw RegistryError("The registry file " + path.string() + " is damaged: it holds binary data.");
  }

  const Parser parser(path);
  for (const Section& s : parser.Parse(text)) {
    if (s.kind == "Class") {
      ClassRegistration c;
      c.class_id = s.id;
      c.name = Parser::Optional(s, "Name");
      c.prog_id = Parser::Optional(s, "ProgID");
      c.version_independent_prog_id = Parser::Optional(s, "VersionIndependentProgID");
      c.library = parser.Required(s, "InprocServer");
      c.threading_model = Parser::Optional(s, "ThreadingModel");
      // TypeLib is optional for a class, but when it is present it must be a valid GUID.
      if (!Parser::Optional(s, "TypeLib").empty()) c.type_library = parser.Guid(s, "TypeLib");
      registry.Put(c);
    } else if (s.kind == "Interface") {
      InterfaceRegistration i;
      i.interface_id = s.id;
      i.name = parser.Required(s, "Name");
      i.help = Parser::Optional(s, "HelpString");
      i.function_count = parser.Number(s, "Functions", 0);
      // Guid goes through Required, so every interface section must name its type library.
      i.type_library = parser.Guid(s, "TypeLib");
      registry.Put(i);
    } else {
      TypeLibraryRegistration t;
      t.guid = s.id;
      t.name = parser.Required(s, "Name");
      const std::string version = parser.Required(s, "Version");
      // "1.0" gives major 1 and minor 0. Text after the minor number is not checked.
      if (std::sscanf(version.c_str(), "%d.%d", &t.major, &t.minor) != 2) {
        parser.Fail(s.line, "Version is not of the form major.minor");
      }
      t.help = Parser::Optional(s, "HelpString");
      t.locale = parser.Number(s, "Locale", 0);
      t.library = parser.Required(s, "Path");
      registry.Put(t);
    }
  }
  return registry;
}

std::string Registry::ToText() const {
  std::ostringstream out;
  out << kHeader;
  const auto line = [&](const char* key, const std::string& value) {
    CheckValue(value);
    // Empty values are not written, so a later Load sees them as absent.
    if (!value.empty()) out << key << '=' << value << '\n';
  };
  for (const TypeLibraryRegistration& t : type_libraries_) {
    out << "\n[TypeLib " << FormatGuid(t.guid) << "]\n";
    line("Name", t.name);
    line("Version", std::to_string(t.major) + "." + std::to_string(t.minor));
    line("HelpString", t.help);
    char locale[16];
    // Written in hexadecimal, which Number reads back through base 0.
    std::snprintf(locale, sizeof locale, "0x%x", t.locale);
    line("Locale", locale);
    line("Path", t.library);
  }
  for (const InterfaceRegistration& i : interfaces_) {
    out << "\n[Interface " << FormatGuid(i.interface_id) << "]\n";
    line("Name", i.name);
    line("HelpString", i.help);
    line("Functions", std::to_string(i.function_count));
    line("TypeLib", FormatGuid(i.type_library));
  }
  for (const ClassRegistration& c : classes_) {
    out << "\n[Class " << FormatGuid(c.class_id) << "]\n";
    line("Name", c.name);
    line("ProgID", c.prog_id);
    line("VersionIndependentProgID", c.version_independent_prog_id);
    line("InprocServer", c.library);
    line("ThreadingModel", c.threading_model);
    if (c.type_library) line("TypeLib", FormatGuid(*c.type_library));
  }
  return out.str();
}

void Registry::Save(const std::filesystem::path& path) const {
  const std::string text = ToText();
  std::error_code error;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw RegistryError("The folder of the registry file " + path.string() + " cannot be made: " +
                        error.message());
  }
  // The temporary file is made in the target's own folder, so the rename below stays on one
  // filesystem and replaces the file in a single step. mkstemp fills in the six X characters.
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw RegistryError("The registry file " + path.string() + " cannot be written: " + ErrnoText());
  size_t written = 0;
  bool ok = true;
  while (ok && written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // A write interrupted by a signal is retried, and a write of zero bytes counts as failure.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) written += static_cast<size_t>(n);
  }
  // The write error text is captured now, before fchmod, fsync or close can change errno.
  const std::string why = ok ? std::string() : ErrnoText();
  // mkstemp creates the file readable only by its owner, so permissions are widened before fsync
  // makes the content durable ahead of the rename.
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  // close always runs, even after an earlier failure, so the descriptor is never leaked.
  ok = ::close(fd) == 0 && ok;
  // On any failure the temporary file is removed and the existing registry file is left as it was.
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = why.empty() ? ErrnoText() : why;
    ::unlink(temporary.c_str());
    throw RegistryError("The registry file " + path.string() + " cannot be written: " + reason);
  }
}

void Registry::Put(const ClassRegistration& entry) { PutById(classes_, entry, &ClassRegistration::class_id); }
void Registry::Put(const InterfaceRegistration& entry) {
  PutById(interfaces_, entry, &InterfaceRegistration::interface_id);
}
void Registry::Put(const TypeLibraryRegistration& entry) {
  PutById(type_libraries_, entry, &TypeLibraryRegistration::guid);
}

// Interfaces are matched through the GUIDs of this path's type libraries, collected before those
// entries are erased, rather than by path. The return value is the total removed, for example one
// class, two interfaces and one type library give 4.
size_t Registry::RemoveLibrary(const std::string& library) {
  std::vector<GUID> libraries;
  for (const TypeLibraryRegistration& t : type_libraries_) {
    if (t.library == library) libraries.push_back(t.guid);
  }
  const auto of_library = [&](const GUID& g) {
    return std::find(libraries.begin(), libraries.end(), g) != libraries.end();
  };
  const size_t before = classes_.size() + interfaces_.size() + type_libraries_.size();
  std::erase_if(classes_, [&](const ClassRegistration& c) { return c.library == library; });
  std::erase_if(interfaces_, [&](const InterfaceRegistration& i) { return of_library(i.type_library); });
  std::erase_if(type_libraries_, [&](const TypeLibraryRegistration& t) { return t.library == library; });
  return before - (classes_.size() + interfaces_.size() + type_libraries_.size());
}

const ClassRegistration* Registry::FindClass(const GUID& class_id) const {
  for (const ClassRegistration& c : classes_) {
    if (c.class_id == class_id) return &c;
  }
  return nullptr;
}

const ClassRegistration* Registry::FindProgId(std::string_view prog_id) const {
  // An empty query returns nothing, so classes whose program ids are empty never match it.
  if (prog_id.empty()) return nullptr;
  for (const ClassRegistration& c : classes_) {
    // Matching ignores ASCII case and accepts either program id form. The first class in file
    // order that matches wins.
    if (EqualsIgnoringAsciiCase(c.prog_id, prog_id) || EqualsIgnoringAsciiCase(c.version_independent_prog_id, prog_id)) {
      return &c;
    }
  }
  return nullptr;
}

}  // namespace tavinor::automation
