/*
 * Checks that WriteFor turns a caught exception into a report file in the folder named by
 * TAVINOR_CRASH_DIR, with the program, exception class and message, and tells the user the file's
 * path in a single message. It also checks that an unusable folder makes it return no path instead
 * of throwing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/crashreport/crash_report.h"
#include "platform/ui/message_service.h"

namespace tavinor::crashreport {
namespace {

TEST(CrashReport, WritesTheExceptionAndTellsWhere) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "crash";
  // The folder is removed first so that files left from an earlier run cannot satisfy the checks.
  std::filesystem::remove_all(dir);
  setenv("TAVINOR_CRASH_DIR", dir.c_str(), 1);
  ui::RecordingHandler recorder;

  auto file = WriteFor(std::make_exception_ptr(std::runtime_error("deling door nul")), "kalvor");

  ASSERT_TRUE(file.has_value());
  std::ifstream in(*file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("program     : kalvor"), std::string::npos);
  EXPECT_NE(text.str().find("exception   : std::runtime_error"), std::string::npos);
  EXPECT_NE(text.str().find("message     : deling door nul"), std::string::npos);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_NE(recorder.messages()[0].text.find(file->string()), std::string::npos);
  unsetenv("TAVINOR_CRASH_DIR");
}

TEST(CrashReport, UnwritableFolderIsReportedNotThrown) {
  // A folder under /proc cannot be created.
  setenv("TAVINOR_CRASH_DIR", "/proc/no-such-place", 1);
  ui::RecordingHandler recorder;
  EXPECT_FALSE(WriteFor(std::make_exception_ptr(std::logic_error("x")), "rovena").has_value());
  unsetenv("TAVINOR_CRASH_DIR");
}

}  // namespace
}  // namespace tavinor::crashreport
