// The payroll program's folder when none is given: an installed backup tool
// (in bin/, no payroll program beside it) takes the one the settings remember,
// while the payroll program is still there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backup/core/backup_tool.h"
#include "backup/core/folders.h"
#include "backup/core/settings.h"

namespace tavinor::backup::testing {
namespace {

namespace fs = std::filesystem;

TEST(backup_ProgramFolder, OwnFolderElseTheRememberedOneWhileThePayrollProgramIsThere) {
  std::string pattern = (fs::temp_directory_path() / "program-folder-test.XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path temp = pattern;
  const fs::path payroll = temp / "payroll", gone = temp / "gone", settings = temp / "backup.ini";
  fs::create_directories(payroll);
  fs::create_directories(gone);
  std::ofstream(payroll / "tavinor") << "#!/bin/sh\n";
  // The test program's own folder holds no payroll program "tavinor".
  ASSERT_FALSE(fs::exists(fs::path(OwnProgramFolder()) / "tavinor"));

  const struct {
    const char* what;
    std::string remembered;  // the Path setting; "" for none
    fs::path expected;
  } cases[] = {
      {"no setting", "", OwnProgramFolder()},
      {"the remembered folder", payroll.string() + "/", payroll.string() + "/"},
      {"the payroll program is gone from it", gone.string(), OwnProgramFolder()},
  };
  for (const auto& c : cases) {
    fs::remove(settings);
    if (!c.remembered.empty()) ASSERT_TRUE(BackupSettings(settings, "tavinor").Write("Path", c.remembered));
    EXPECT_EQ(BackupTool::DefaultProgramFolder("tavinorbackup-cli", settings), c.expected) << c.what;
  }
  fs::remove_all(temp);
}

}  // namespace
}  // namespace tavinor::backup::testing
