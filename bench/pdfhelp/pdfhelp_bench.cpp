// Scrivel benchmarks. Every task runs in a child process, so the processor
// time and the peak resident memory (of the whole process) are measured the
// same way for the library and for its baseline:
//   base64 of 100 MB            against coreutils base64          goal: ratio <= 1.0
//   encryptFile of 100 MB       against openssl enc -rc4          goal: ratio <= 1.5
//   dobmp of 4000x3000 24 bits  against zlib on the same pixels   goal: ratio <= 1.3
//   subset of DejaVu Sans to printable ASCII against hb-subset    goal: ratio < 1.0
// Peak memory of each library task: goal under 16 MB whatever the input size.
// Processor time (user and system) does not grow while a busy machine keeps a
// process waiting, as wall time does. Each task runs a few rounds of ours
// then the baseline, and the round of the median ratio is shown: comparing
// within a round cancels a change of the machine's speed between rounds, and
// the median passes over a round that something else disturbed.
//
// usage: pdfhelp_bench [--megabytes N]        (default 100)
//        pdfhelp_bench --run TASK ARGS...     (one task, used by the benchmark itself)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pdfhelp/scrivel.h"

namespace {

constexpr int kRounds = 5;
constexpr int kSubsetsPerRun = 20;
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const unsigned char kKey[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};

struct Command {
  std::vector<std::string> argv;
  std::string stdoutPath = "/dev/null";
};

struct Measurement {
  double seconds = -1;  // processor time, user and system
  double peakMegabytes = 0;
  bool ok = false;
};

// Runs argv in a child; processor time and peak resident size of the child.
Measurement Measure(const std::vector<std::string>& argv, const std::string& stdoutPath = "/dev/null") {
  Measurement m;
  std::fflush(nullptr);  // the child must not repeat what is still buffered
  const pid_t child = fork();
  if (child == 0) {
    if (std::freopen(stdoutPath.c_str(), "wb", stdout) == nullptr) _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) < 0) return m;
  const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  m.seconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
  m.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

void WriteRandomFile(const std::string& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(81);
  std::vector<uint64_t> block(1 << 16);
  for (size_t done = 0; done < bytes;) {
    for (auto& v : block) v = random();
    const size_t part = std::min(bytes - done, block.size() * sizeof(uint64_t));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(part));
    done += part;
  }
}

void WriteStreamFile(const std::string& path, const std::string& randomPath) {
  std::ofstream out(path, std::ios::binary);
  out << "5 0 obj\n<< /Length 6 0 R >>\nstream\n";
  std::ifstream in(randomPath, std::ios::binary);
  out << in.rdbuf();
}

// A 24-bit bitmap with gradients and some noise, like a scanned logo.
void WriteBitmap(const std::string& path, int width, int height) {
  const size_t rowSize = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> header(54, 0);
  const auto put32 = [&](size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k) header[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  header[0] = 'B';
  header[1] = 'M';
  put32(2, static_cast<uint32_t>(54 + rowSize * static_cast<size_t>(height)));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  header[26] = 1;
  header[28] = 24;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()), 54);
  std::mt19937 random(7);
  std::vector<uint8_t> row(rowSize, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto noise = static_cast<uint8_t>(random() & 7);
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(x / 16 + noise);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(y / 12);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>((x + y) / 28);
    }
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(rowSize));
  }
}

// The pixels of the bitmap deflated by zlib alone, at the default level,
// streamed in 1 MB blocks with the output discarded.
int DeflatePixels(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(54);
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return 1;
  std::vector<uint8_t> input(1 << 20);
  std::vector<uint8_t> output(1 << 20);
  int flush = Z_NO_FLUSH;
  do {
    in.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()));
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(in.gcount());
    flush = in ? Z_NO_FLUSH : Z_FINISH;
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      deflate(&stream, flush);
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  return 0;
}

int RunTask(int argc, char** argv) {
  const std::string task = argv[2];
  if (task == "base64" && argc == 5) return base64(argv[3], argv[4]);
  if (task == "encrypt" && argc == 5) return encryptFile(argv[3], argv[4], 5, 0, kKey);
  if (task == "dobmp" && argc == 5) {
    unsigned short w = 0;
    unsigned short h = 0;
    return dobmp(argv[3], argv[4], 7, &w, &h, 0, 0, "") > 0 ? 0 : 1;
  }
  if (task == "zlib" && argc == 4) return DeflatePixels(argv[3]);
  if (task == "subset" && argc == 5) {
    std::string used(256, ' ');
    for (int c = 32; c < 127; ++c) used[static_cast<size_t>(c)] = '!';
    int values[300] = {};
    const int rounds = std::atoi(argv[4]);
    for (int i = 0; i < rounds; ++i) {
      const std::string out = std::string(argv[3]) + "/stream";
      const std::string subset = std::string(argv[3]) + "/subset.ttf";
      if (getFParam(out.c_str(), "DejaVu Sans", 72, 0, 0, 8, values, used.c_str(), 1252, subset.c_str()) <= 0) return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "unknown task\n");
  return 2;
}

// Ours and the baseline, one after the other.
struct Round {
  Measurement ours;
  Measurement baseline;
};

// Runs the rounds and returns the one of the median ratio (of ours alone
// when there is no baseline), with the largest peak memory of ours and a
// failure when any round failed.
Round MedianRound(int rounds, const std::function<Round()>& run) {
  std::vector<Round> done;
  for (int i = 0; i < rounds; ++i) done.push_back(run());
  const auto key = [](const Round& r) { return r.baseline.ok ? r.ours.seconds / r.baseline.seconds : r.ours.seconds; };
  std::sort(done.begin(), done.end(), [&](const Round& x, const Round& y) { return key(x) < key(y); });
  Round median = done[done.size() / 2];
  for (const Round& r : done) {
    median.ours.ok = median.ours.ok && r.ours.ok;
    median.baseline.ok = median.baseline.ok && r.baseline.ok;
    median.ours.peakMegabytes = std::max(median.ours.peakMegabytes, r.ours.peakMegabytes);
  }
  return median;
}

// Rounds of two commands; the baseline is left out when it is not installed.
Round MedianRound(const Command& ours, const std::optional<Command>& baseline) {
  return MedianRound(kRounds, [&] {
    Round round;
    round.ours = Measure(ours.argv, ours.stdoutPath);
    if (baseline) round.baseline = Measure(baseline->argv, baseline->stdoutPath);
    return round;
  });
}

void Report(const char* task, const Measurement& ours, const char* baseline, const Measurement& theirs, double goal) {
  if (!ours.ok) {
    std::printf("%-34s FAILED\n", task);
    return;
  }
  if (!theirs.ok) {
    std::printf("%-34s %8.3f s  %-28s  (baseline not available)   peak %5.1f MB\n", task, ours.seconds, baseline,
                ours.peakMegabytes);
    return;
  }
  const double ratio = ours.seconds / theirs.seconds;
  std::printf("%-34s %8.3f s  %-20s %8.3f s  ratio %5.2f (goal %s %.1f: %s)  peak %5.1f MB (goal < 16: %s)\n", task,
              ours.seconds, baseline, theirs.seconds, ratio, goal < 1.0 ? "<" : "<=", goal < 1.0 ? 1.0 : goal,
              (goal < 1.0 ? ratio < 1.0 : ratio <= goal) ? "met" : "missed", ours.peakMegabytes,
              ours.peakMegabytes < 16 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) return RunTask(argc, argv);
  size_t megabytes = 100;
  if (argc == 3 && std::strcmp(argv[1], "--megabytes") == 0) megabytes = std::strtoul(argv[2], nullptr, 10);
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  char pattern[] = "/tmp/pdfhelp-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  const auto path = [&](const char* name) { return dir + "/" + name; };

  std::printf("Scrivel benchmarks (%zu MB inputs; processor time of a whole process, median of %d rounds)\n", megabytes,
              kRounds);
  WriteRandomFile(path("random.bin"), megabytes << 20);
  WriteStreamFile(path("stream.obj"), path("random.bin"));
  WriteBitmap(path("image.bmp"), 4000, 3000);

  const auto [ours64, coreutils] =
      MedianRound({{self, "--run", "base64", path("random.bin"), path("out.b64")}},
                  HaveTool("base64") ? std::optional<Command>({{"base64", path("random.bin")}, path("core.b64")})
                                     : std::nullopt);
  Report("base64", ours64, "coreutils base64", coreutils, 1.0);

  const auto [oursRc4, openssl] = MedianRound(
      {{self, "--run", "encrypt", path("stream.obj"), path("out.enc")}},
      HaveTool("openssl") ? std::optional<Command>({{"openssl", "enc", "-rc4-40", "-K", "123456789a", "-provider",
                                                     "legacy", "-provider", "default", "-in", path("random.bin"),
                                                     "-out", path("openssl.enc")}})
                          : std::nullopt);
  Report("encryptFile", oursRc4, "openssl enc -rc4-40", openssl, 1.5);

  const auto [oursBmp, zlib] = MedianRound({{self, "--run", "dobmp", path("image.bmp"), path("image.obj")}},
                                           Command{{self, "--run", "zlib", path("image.bmp")}});
  Report("dobmp 4000x3000x24", oursBmp, "zlib, same pixels", zlib, 1.3);

  if (std::filesystem::exists(kDejaVu)) {
    // Ours does all subsets in one process, hb-subset takes a process per
    // subset: its side of a round counts its runs less as many process starts
    // (measured beside them) and adds one start back, to compare like with like.
    const bool haveHb = HaveTool("hb-subset");
    const auto [oursSubset, hb] = MedianRound(kRounds, [&] {
      Round round;
      round.ours = Measure({self, "--run", "subset", dir, std::to_string(kSubsetsPerRun)});
      round.baseline.ok = haveHb;
      round.baseline.seconds = 0;
      double starts = 0;
      for (int i = 0; i < kSubsetsPerRun && round.baseline.ok; ++i) {
        const Measurement one = Measure({"hb-subset", std::string("--font-file=") + kDejaVu, "--unicodes=20-7E",
                                         "--output-file=" + path("hb.ttf")});
        const Measurement start = Measure({"true"});
        round.baseline.ok = one.ok && start.ok;
        round.baseline.seconds += one.seconds;
        starts += start.seconds;
      }
      round.baseline.seconds += starts / kSubsetsPerRun - starts;
      return round;
    });
    Report("subset DejaVu Sans to ASCII (x20)", oursSubset, "hb-subset", hb, 0.99);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
