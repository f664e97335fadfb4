/*
 * Checks the diagnostic log. A DiagnosticLog stamps each line with the clock time and keeps lines
 * only if its file existed when it was built. On destruction it writes start marker, lines and end
 * marker over that file, unless the file has gone meanwhile. A separate writer program shows the
 * same rules for the library's own log at load and unload.
 */
#include "return_data/records/diagnostic_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/clock/clock.h"
#include "test_support.h"

namespace tavinor::return_data {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Builds 31-01-2011 13:05:09.042 in local time; tm_isdst = -1 lets mktime pick daylight saving, so
// formatting back as local time gives 13:05:09.
clock::TimePoint LocalNoon() {
  std::tm tm{};
  tm.tm_year = 2011 - 1900, tm.tm_mon = 0, tm.tm_mday = 31, tm.tm_hour = 13, tm.tm_min = 5;
  tm.tm_sec = 9, tm.tm_isdst = -1;
  return clock::TimePoint(std::chrono::seconds(std::mktime(&tm))) + std::chrono::milliseconds(42);
}

TEST(return_data_log, LinesAreStampedAndWrittenOverTheFileAtTheEnd) {
  TempFolder folder;
  const auto file = folder / "ladebug.txt";
  WriteBytes(file, "oude inhoud die verdwijnt\r\n");
  const clock::FixedNow now(LocalNoon());
  {
    DiagnosticLog log(file);
    EXPECT_TRUE(log.active());
    log.Write("Zo\xC3\xAB \xE2\x82\xAC 5");
  }
  // The old contents are gone, each line ends in CRLF, and the UTF-8 input comes out as single
  // Windows-1252 bytes.
  EXPECT_EQ(ReadBytes(file),
            "31-01-2011 13:05:09:042 ====== Start logging =====\r\n"
            "31-01-2011 13:05:09:042 Zo\xEB \x80 5\r\n"
            "31-01-2011 13:05:09:042 ====== End logging =====\r\n");
}

TEST(return_data_log, NothingIsKeptOrWrittenWithoutTheFile) {
  TempFolder folder;
  const auto file = folder / "ladebug.txt";
  {
    DiagnosticLog absent(file);
    EXPECT_FALSE(absent.active());
    absent.Write("x");
    EXPECT_TRUE(absent.lines().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  WriteBytes(file, "");
  {
    // Active because the file exists now; removing it before the destructor runs must keep it from
    // being written back.
    DiagnosticLog deleted_meanwhile(file);
    deleted_meanwhile.Write("x");
    std::filesystem::remove(file);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The library's own log lives from load to unload of the process image.
TEST(return_data_log, ProcessLogFollowsTheFileAtLoadAndUnload) {
  TempFolder folder;
  const auto file = folder / "ladebug.txt";
  const auto run = [&](const char* argument) {
    const std::string command = "ROVENA_DEBUG_LOG='" + file.string() + "' '" + ROVENA_LOG_WRITER +
                                "' " + argument;
    return std::system(command.c_str());
  };
  ASSERT_EQ(run("keep"), 0);
  EXPECT_FALSE(std::filesystem::exists(file)) << "no file at load: nothing is written";

  WriteBytes(file, "");
  ASSERT_EQ(run("keep"), 0);
  const std::string bytes = ReadBytes(file);
  // Each of the three lines starts with a 24-byte stamp, 23 characters plus a space, so only sizes
  // and offsets are checked while the real time varies.
  ASSERT_EQ(bytes.size(), 3 * 24 + std::string("====== Start logging =====\r\n"
                                               "Regel met \x80 en \xEB\r\n"
                                               "====== End logging =====\r\n").size())
      << bytes;
  EXPECT_EQ(bytes.substr(24, 28), "====== Start logging =====\r\n");
  const std::string line = "Regel met \x80 en \xEB\r\n";
  // Offset 76 is stamp 24, start marker 28 and the second stamp 24.
  EXPECT_EQ(bytes.substr(24 + 28 + 24, line.size()), line);

  ASSERT_EQ(run("delete"), 0);
  EXPECT_FALSE(std::filesystem::exists(file)) << "deleted while loaded: not written again";
}

TEST(return_data_log, DefaultPathIsInTheStateFolderUnlessNamed) {
  const char* named = std::getenv("ROVENA_DEBUG_LOG");
  // DefaultLogPath follows this variable when it is set, which the writer's delete mode relies on.
  if (named != nullptr && *named != '\0') GTEST_SKIP() << "ROVENA_DEBUG_LOG is set";
  const std::filesystem::path path = DefaultLogPath();
  EXPECT_EQ(path.filename(), "ladebug.txt");
  EXPECT_EQ(path.parent_path().filename(), "tavinor");
}

}  // namespace
}  // namespace tavinor::return_data
