// Shipped files: under share/tavinor beside bin/ when installed, else beside
// the program (the build tree).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/resources/resource_file.h"

namespace tavinor::resources {
namespace {

namespace fs = std::filesystem;

TEST(platform_ResourceFile, InstalledUnderShareElseBesideTheProgram) {
  std::string pattern = (fs::temp_directory_path() / "resource-file-test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path prefix = pattern;
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/tavinor");
  std::ofstream(prefix / "share/tavinor/TAVINOR_HELP.html") << "help";
  std::ofstream(prefix / "bin/TAV2012.html") << "news beside the program";

  EXPECT_EQ(ResourceFileFrom(prefix / "bin", "TAVINOR_HELP.html"), prefix / "share/tavinor/TAVINOR_HELP.html");
  EXPECT_EQ(ResourceFileFrom(prefix / "bin", "TAV2012.html"), prefix / "bin/TAV2012.html");
  // Missing everywhere: the place beside the program, for the message.
  EXPECT_EQ(ResourceFileFrom(prefix / "bin", "nothing.html"), prefix / "bin/nothing.html");
  EXPECT_EQ(OwnProgramFolder().filename(), "platform");  // tests/platform of the build tree
  fs::remove_all(prefix);
}

}  // namespace
}  // namespace tavinor::resources
