// backup_bench [MEGABYTES]
//
// Builds a payroll installation whose data folder holds MEGABYTES (default
// 500, or $TAVINOR_BENCH_BACKUP_MB) of mixed files: many small tables, some
// medium indexes and a few large memo files; text that deflates well, data
// that deflates a little, and noise that does not deflate at all. Then it
// makes a backup and restores it with the backup tool, and does the same with
// `zip -r -6` and `unzip`, each in a child process, and prints the times as
// ratios and the peak memory (maximum resident set) of each child.
//
// Goals: within 1.2x of zip and of unzip; below 64 MB whatever the size.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "backup/core/backup_tool.h"
#include "platform/ui/message_service.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Measure {
  double seconds = 0;
  double cpu = 0;  // user + system seconds of the child
  double peak_mb = 0;
  int status = 0;
};

// Runs `work` in a child process; its wall time, peak memory and exit status.
Measure InChild(const std::function<int()>& work) {
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Measure m;
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

Measure Shell(const std::string& command) {
  return InChild([&] { return ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr); });
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Writes `size` bytes of one kind: 0 text, 1 half-random records, 2 noise.
void WriteMixed(const fs::path& file, uint64_t size, int kind, std::mt19937_64& random) {
  static const char* kWords[] = {"werknemer ", "loon ",   "periode ", "heffing ", "premie ",
                                 "tabel ",     "2012 ",   "bijzonder ", "tarief ", "euro "};
  std::ofstream out(file, std::ios::binary);
  std::string chunk;
  chunk.reserve(1 << 16);
  while (size > 0) {
    chunk.clear();
    while (chunk.size() < (1 << 16)) {
      const uint64_t r = random();
      if (kind == 0) {
        chunk += kWords[r % 10];
        chunk += std::to_string(r % 1000);
        chunk += (r >> 20) % 8 == 0 ? '\n' : ' ';
      } else if (kind == 1) {
        char record[32];
        std::snprintf(record, sizeof record, "%08llu;%06llu;",
                      static_cast<unsigned long long>(r % 100000000ull),
                      static_cast<unsigned long long>((r >> 32) % 1000000ull));
        chunk += record;
      } else {
        for (int i = 0; i < 8; ++i) chunk += static_cast<char>((r >> (8 * i)) & 0xFF);
      }
    }
    const uint64_t n = std::min<uint64_t>(size, chunk.size());
    out.write(chunk.data(), static_cast<std::streamsize>(n));
    size -= n;
  }
}

class QuietInteraction : public tavinor::backup::Interaction {
 public:
  explicit QuietInteraction(fs::path save) : save_(std::move(save)) {}
  std::optional<fs::path> ChooseSaveFile(const fs::path&, const std::string&) override { return save_; }
  std::optional<fs::path> ChooseOpenFile(const fs::path&) override { return std::nullopt; }
  std::optional<fs::path> ChooseFolder(const fs::path&) override { return std::nullopt; }
  std::optional<std::string> AskText(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool SetClipboard(const std::string&) override { return false; }

 private:
  fs::path save_;
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t megabytes = 500;
  if (const char* env = std::getenv("TAVINOR_BENCH_BACKUP_MB")) megabytes = std::strtoull(env, nullptr, 10);
  if (argc > 1) megabytes = std::strtoull(argv[1], nullptr, 10);
  if (megabytes == 0) {
    std::fprintf(stderr, "usage: backup_bench [MEGABYTES]   (default 500)\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "backup-bench-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  const fs::path program = root / "prog", data = program / "data", backups = program / "backup";
  fs::create_directories(data);
  fs::create_directories(backups);
  std::ofstream(program / "tavinor") << "#!/bin/sh\n";

  // The mix: half of the bytes in many small and medium files, half in a few large ones.
  std::mt19937_64 random(2012);
  const uint64_t total = megabytes << 20;
  uint64_t written = 0;
  int files = 0;
  const char* kExtensions[] = {".dbf", ".cdx", ".fpt", ".dbf", ".dct"};
  while (written < total) {
    const bool large = written >= total / 2;
    const uint64_t size = large ? std::min<uint64_t>(total - written, 24u << 20)
                                : std::min<uint64_t>(total - written, 1024 + random() % (64u << 10));
    const int kind = files % 3;
    const std::string name = (files == 0 ? std::string("afdel_functie") : "tabel" + std::to_string(files)) +
                             kExtensions[files % 5];
    WriteMixed(data / name, size, kind, random);
    written += size;
    ++files;
  }
  std::ofstream(data / "DATABASE.INI") << "[database]\n";
  for (const char* nx1 : {"Aangiften.nx1", "Werknemers.nx1"}) WriteMixed(program / nx1, 1 << 20, 1, random);
  std::printf("data folder: %llu MB in %d files (text, records and noise)\n",
              static_cast<unsigned long long>(megabytes), files + 3);

  tavinor::ui::InstallHandler([](const tavinor::ui::Message&) { return tavinor::ui::Answer::Yes; });
  const fs::path settings = root / "backup.ini";
  const auto make_tool = [&] {
    tavinor::backup::ToolOptions options;
    options.program_folder = program;
    options.executable_name = "tavinorbackup";
    options.settings_file = settings;
    options.payroll_running = [] { return false; };
    return tavinor::backup::BackupTool(options);
  };
  const fs::path ours = backups / "ours.zip", theirs = root / "zip-r-6.zip";

  // Each step starts with the page cache written out, so no step pays for the
  // writes of the one before it.
  ::sync();
  const Measure zip = Shell("cd " + Quote(program) + " && zip -r -6 -q " + Quote(theirs) +
                            " data Aangiften.nx1 Werknemers.nx1");
  ::sync();
  const Measure make = InChild([&] {
    QuietInteraction ui(ours);
    tavinor::backup::BackupTool tool = make_tool();
    tool.SetUp(ui);
    tool.Activate(ui);
    return tool.Make(ui) ? 0 : 1;
  });
  // unzip overwrites the same files a restore overwrites: the payroll folder.
  ::sync();
  const Measure unzip = Shell("unzip -o -q " + Quote(theirs) + " -d " + Quote(program));
  ::sync();
  const Measure restore = InChild([&] {
    QuietInteraction ui(ours);
    tavinor::backup::BackupTool tool = make_tool();
    tool.SetUp(ui);
    tool.Activate(ui);
    return tool.RestoreSelected(ui, "ours.zip") ? 0 : 1;
  });

  const auto mb = [](const fs::path& file) { return static_cast<double>(fs::file_size(file)) / (1 << 20); };
  std::printf("%-18s %9s %9s %9s %11s\n", "", "wall s", "cpu s", "peak MB", "archive MB");
  std::printf("%-18s %9.2f %9.2f %9.1f %11.1f\n", "zip -r -6", zip.seconds, zip.cpu, zip.peak_mb,
              mb(theirs));
  std::printf("%-18s %9.2f %9.2f %9.1f %11.1f\n", "backup (make)", make.seconds, make.cpu,
              make.peak_mb, mb(ours));
  std::printf("%-18s %9.2f %9.2f %9.1f\n", "unzip", unzip.seconds, unzip.cpu, unzip.peak_mb);
  std::printf("%-18s %9.2f %9.2f %9.1f\n", "backup (restore)", restore.seconds, restore.cpu,
              restore.peak_mb);
  // Wall time is what the user waits; CPU time is steadier on a busy machine.
  std::printf("ratio make / zip -r -6:    wall %.2f, cpu %.2f  (goal <= 1.2)\n",
              make.seconds / zip.seconds, make.cpu / zip.cpu);
  std::printf("ratio restore / unzip:     wall %.2f, cpu %.2f  (goal <= 1.2)\n",
              restore.seconds / unzip.seconds, restore.cpu / unzip.cpu);
  std::printf("peak memory make, restore: %.1f MB, %.1f MB  (goal < 64 MB)\n", make.peak_mb,
              restore.peak_mb);
  const bool ok = zip.status == 0 && make.status == 0 && unzip.status == 0 && restore.status == 0;
  if (!ok) std::printf("a run failed: zip %d, make %d, unzip %d, restore %d\n", zip.status, make.status,
                       unzip.status, restore.status);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return ok ? 0 : 1;
}
