/*
 * Helpers and a fixture for the backup tests. The free functions read and write whole files, make
 * seeded incompressible bytes, build real zip archives through ZipUpdate in a scratch folder, run
 * shell commands and set file times. SetUp makes a fresh temporary root for each test and lays out
 * a fake payroll installation in it: data files next to ones marked as not belonging in a backup
 * (a .txt, a hidden file, a subfolder). TearDown removes the whole root. MakeTool points a
 * BackupTool at that installation, and ReadyTool also runs its SetUp and Activate.
 */
#include "backup_fixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <random>

#include "backup/core/zip_archive.h"

namespace tavinor::backup::testing {

// A missing or unreadable file gives empty text rather than an error, because the stream is only
// drained when it opened.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  // Makes the parent folders first, so callers can write straight into nested paths such as
  // data_/archief/oud.dbf.
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Noise(size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  // Only the low eight bits of each 32-bit draw are kept, so the same seed always yields the same
  // bytes.
  for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
  return bytes;
}

std::string ZipBytes(const std::vector<std::string>& entries) {
  std::string pattern = (fs::temp_directory_path() / "welmora-zip-XXXXXX").string();
  // mkdtemp fills in the X's in the buffer itself and creates the folder, so each call gets a
  // scratch folder of its own.
  const fs::path scratch = ::mkdtemp(pattern.data());
  {
    ZipUpdate update(scratch / "archief.zip");
    for (const std::string& entry : entries) {
      WriteFile(scratch / entry, "inhoud van " + entry);
      update.Add(scratch / entry);
    }
    update.Commit();
  }
  std::string bytes = ReadFile(scratch / "archief.zip");
  fs::remove_all(scratch);
  return bytes;
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = ::pclose(pipe);
  if (output != nullptr) *output = text;
  // A command that did not exit normally, for instance one killed by a signal, counts as -1, the
  // same as a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep spaces in the temporary paths together as one shell word.
std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
  // tm_isdst = -1 lets mktime work out whether daylight saving applies on that date.
  tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second, tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

void SetTime(const fs::path& file, long seconds) {
  fs::last_write_time(file, fs::file_time_type::clock::from_sys(
                                std::chrono::system_clock::from_time_t(seconds)));
}

void BackupFixture::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "welmora-XXXXXX").string();
  root_ = ::mkdtemp(pattern.data());
  program_ = root_ / "prog";
  data_ = program_ / "data";
  backups_ = program_ / "backup";
  // Only a path: nothing here creates the settings file.
  settings_file_ = root_ / "config" / "backup.ini";
  WriteFile(program_ / "tavinor", "#!/bin/sh\n");
  WriteFile(data_ / "afdel_functie.dbf", std::string(5000, 'A') + "afdeling");
  WriteFile(data_ / "DATABASE.INI", "[db]\npath=data\n");
  WriteFile(data_ / "werknemers.cdx", Noise(3000, 1));
  WriteFile(data_ / "memo.FPT", "");
  WriteFile(data_ / "nx2007.ini", "[nx]\n");
  WriteFile(data_ / "readme.txt", "not in a backup");
  WriteFile(data_ / ".hidden.dbf", "not in a backup");
  WriteFile(data_ / "archief" / "oud.dbf", "not in a backup: a subfolder");
  WriteFile(program_ / "Aangiften.nx1", "SQLite format 3 aangiften");
  WriteFile(program_ / "Werknemers.nx1", "SQLite format 3 werknemers");
  WriteFile(program_ / "nx2007.ini", "[program nx]\n");
  WriteFile(backups_ / "loonaangifte.xml", "<Loonaangifte/>");
}

void BackupFixture::TearDown() {
  std::error_code ignored;
  // Adds owner rights on the root itself, not on its contents, before removal; errors go into
  // ignored, so teardown never throws.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

BackupTool BackupFixture::MakeTool(const std::string& executable) {
  ToolOptions options;
  options.program_folder = program_;
  options.executable_name = executable;
  options.settings_file = settings_file_;
  // The lambda captures this, so the tool reads payroll_running_ at each check, and a test can
  // flip it after making the tool; the tool must not outlive the fixture.
  options.payroll_running = [this] { return payroll_running_; };
  return BackupTool(options);
}

BackupTool BackupFixture::ReadyTool(const std::string& executable) {
  BackupTool tool = MakeTool(executable);
  tool.SetUp(ui_);
  // EXPECT rather than ASSERT: a failed activation is recorded, but the tool is still returned.
  EXPECT_EQ(tool.Activate(ui_), Activation::Ready);
  return tool;
}

}  // namespace tavinor::backup::testing
