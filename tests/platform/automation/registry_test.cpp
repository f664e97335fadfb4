// The registry file: round trip, and files that are missing, empty or
// damaged.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/automation/registry.h"

namespace tavinor::automation {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder from mkdtemp, and TearDown removes the whole tree. path_ lies in a
// "sub" folder that does not exist yet, so the first Save has to create it.
class automation_registry : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/automation-registry-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ / "sub" / "registry.ini";
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Write creates the folder first and writes in binary mode, so every byte of text reaches the
  // file as given.
  void Write(const std::string& text) {
    fs::create_directories(path_.parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }
  // A GUID that fails to parse only marks the test as failed. The versioned program id gets ".1";
  // the version-independent one is used bare.
  static ClassRegistration Sample(const char* guid, const char* prog_id, const char* library) {
    ClassRegistration c;
    EXPECT_TRUE(ParseGuid(guid, c.class_id));
    c.name = "Sample Object";
    c.prog_id = std::string(prog_id) + ".1";
    c.version_independent_prog_id = prog_id;
    c.library = library;
    return c;
  }

  fs::path folder_;
  fs::path path_;
};

TEST_F(automation_registry, RoundTripAndRemoval) {
  Registry registry;
  registry.Put(Sample("{AA0CB131-7EFD-496F-8BAD-BB9B73880799}", "Rovena.RovenaXtd", "/lib/librovena.so"));
  registry.Put(Sample("{623D20B4-0495-43E4-94C4-87E54CBAF6B4}", "Kalvor.Kalvor", "/lib/libkalvor.so"));
  TypeLibraryRegistration library{};
  ASSERT_TRUE(ParseGuid("{FE045DB3-2042-44E2-95A0-5A86FEBEAD97}", library.guid));
  library.name = "Rovena";
  library.help = "Rovena Library";
  library.locale = 0x409;
  library.library = "/lib/librovena.so";
  registry.Put(library);
  registry.Put(InterfaceRegistration{library.guid, "IRovenaXtd", "Dispatch interface for Rovena Object", 22, library.guid});
  registry.Save(path_);  // creates the folder

  Registry loaded = Registry::Load(path_);
  // The loaded registry must write the same text as the one that saved it.
  EXPECT_EQ(loaded.ToText(), registry.ToText());
  // FindProgId ignores case and matches either the versioned or the version-independent id. A bare
  // prefix or an empty string matches nothing.
  const ClassRegistration* found = loaded.FindProgId("rovena.rovenaxtd");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->library, "/lib/librovena.so");
  // Sample never sets the threading model, so "Apartment" is the value given to a class that has
  // none.
  EXPECT_EQ(found->threading_model, "Apartment");
  EXPECT_NE(loaded.FindProgId("Rovena.RovenaXtd.1"), nullptr);
  EXPECT_EQ(loaded.FindProgId("Rovena"), nullptr);
  EXPECT_EQ(loaded.FindProgId(""), nullptr);
  EXPECT_EQ(loaded.FindClass(found->class_id), found);

  // Four registrations were put in. Removing three leaves only the Kalvor class, as the checks
  // after reloading confirm.
  EXPECT_EQ(loaded.RemoveLibrary("/lib/librovena.so"), 3u);
  loaded.Save(path_);
  const Registry after = Registry::Load(path_);
  EXPECT_EQ(after.FindProgId("Rovena.RovenaXtd"), nullptr);
  EXPECT_NE(after.FindProgId("Kalvor.Kalvor"), nullptr);
  EXPECT_TRUE(after.type_libraries().empty());
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator()), 1);
}

// A missing file, an empty one and one holding only a comment and blank lines all load as an empty
// registry.
TEST_F(automation_registry, MissingOrEmptyFileIsAnEmptyRegistry) {
  EXPECT_TRUE(Registry::Load(path_).classes().empty());
  Write("");
  EXPECT_TRUE(Registry::Load(path_).classes().empty());
  Write("# only a comment\n\n");
  EXPECT_TRUE(Registry::Load(path_).classes().empty());
}

// Each error must name the file path and the fragment of its case, which for some cases is a line
// number.
TEST_F(automation_registry, DamagedFileIsAClearError) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  } cases[] = {
      {"binary junk", "\x7f" "ELF\x02\x01\x01\0\0\0", "binary data"},
      {"unterminated header", "[Class {AA0CB131-7EFD-496F-8BAD-BB9B73880799}\n", "line 1"},
      {"bad GUID", "[Class {AA0CB131-7EFD-496F}]\nInprocServer=/x.so\n", "not a GUID"},
      {"unknown kind", "[Widget {AA0CB131-7EFD-496F-8BAD-BB9B73880799}]\n", "unknown section kind"},
      {"value outside a section", "ProgID=X.Y\n", "outside a section"},
      {"no library", "[Class {AA0CB131-7EFD-496F-8BAD-BB9B73880799}]\nProgID=X.Y\n", "without InprocServer"},
      {"line without =", "[Class {AA0CB131-7EFD-496F-8BAD-BB9B73880799}]\nInprocServer=/x.so\ngarbage\n", "line 3"},
      {"value twice", "[Class {AA0CB131-7EFD-496F-8BAD-BB9B73880799}]\nInprocServer=/a\nInprocServer=/b\n", "twice"},
      {"bad version", "[TypeLib {AA0CB131-7EFD-496F-8BAD-BB9B73880799}]\nName=X\nVersion=one\nPath=/x\n", "Version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The junk holds zero bytes where strlen would stop, so its full length of 10 is given
    // instead.
    Write(std::string(c.text, c.what == std::string("binary junk") ? 10 : std::strlen(c.text)));
    try {
      Registry::Load(path_);
      ADD_FAILURE() << "no error";
    } catch (const RegistryError& e) {
      EXPECT_NE(std::string(e.what()).find(path_.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(automation_registry, FailedWriteLeavesNoTemporaryFile) {
  Registry registry;
  registry.Put(Sample("{AA0CB131-7EFD-496F-8BAD-BB9B73880799}", "A.B", "/a.so"));
  // The rename cannot replace a folder that holds a file.
  fs::create_directories(path_ / "occupied");
  EXPECT_THROW(registry.Save(path_), RegistryError);
  // The one entry left is the occupied registry.ini folder, so no temporary file stayed beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(automation_registry, FailedWriteKeepsTheOldFile) {
  Registry registry;
  registry.Put(Sample("{AA0CB131-7EFD-496F-8BAD-BB9B73880799}", "A.B", "/a.so"));
  registry.Save(path_);
  const std::string before = Registry::Load(path_).ToText();
  // Root is not held back by mode bits, so the test cannot fail a write that way and is skipped.
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  // With mode 0555 no new file can be created in the folder.
  ASSERT_EQ(::chmod(path_.parent_path().c_str(), 0555), 0);
  Registry changed;
  EXPECT_THROW(changed.Save(path_), RegistryError);
  ::chmod(path_.parent_path().c_str(), 0755);
  // The mode goes back to 0755 first, which also lets TearDown remove the folder. The old contents
  // are still there.
  EXPECT_EQ(Registry::Load(path_).ToText(), before);
}

TEST_F(automation_registry, ValuesWithLineBreaksAreRefused) {
  Registry registry;
  // The library path holds a line break followed by a section header, which would start a new
  // section if written out. Save throws, and path_ is never created.
  registry.Put(Sample("{AA0CB131-7EFD-496F-8BAD-BB9B73880799}", "A.B", "/a.so\n[Class {00000000-0000-0000-0000-000000000000}]"));
  EXPECT_THROW(registry.Save(path_), RegistryError);
  EXPECT_FALSE(fs::exists(path_));
}

// AUTOMATION_REGISTRY names the file itself. Once it is unset, the file lies under
// XDG_CONFIG_HOME/automation.
TEST_F(automation_registry, PathFromTheEnvironment) {
  ::setenv("AUTOMATION_REGISTRY", path_.c_str(), 1);
  EXPECT_EQ(Registry::DefaultPath(), path_);
  ::unsetenv("AUTOMATION_REGISTRY");
  ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  EXPECT_EQ(Registry::DefaultPath(), folder_ / "automation" / "registry.ini");
}

}  // namespace
}  // namespace tavinor::automation
