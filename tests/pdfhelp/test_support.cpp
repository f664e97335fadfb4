/*
 * Supports the Scrivel tests with temporary folders under /tmp, whole-file binary reads and
 * writes, shell commands that return output and exit status, single-quote shell quoting, and zlib
 * inflation. It also builds paths to test data and font fixtures from build-time macros.
 * UseFixtureFonts must run before fontconfig first loads its configuration.
 */
#include "tests/pdfhelp/test_support.h"

#include <stdlib.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavinor::pdfhelp::testing {

TempDir::TempDir() {
  // mkdtemp rewrites the XXXXXX in place, so the pattern then holds the created path.
  std::string pattern = "/tmp/scrivel-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file yields an empty vector rather than an error.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string RunCommand(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return output;
  }
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int result = pclose(pipe);
  // A status of -1 covers both a failed popen and a child that did not exit normally.
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

bool HaveTool(const std::string& name) {
  int status = 0;
  // command -v succeeds only when the shell finds the tool; its output is discarded.
  RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Each quote closes the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

Bytes Inflate(const Bytes& deflated) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  stream.next_in = const_cast<Bytef*>(deflated.data());
  stream.avail_in = static_cast<uInt>(deflated.size());
  Bytes out;
  uint8_t buffer[65536];
  int result = Z_OK;
  // Z_OK means more output may follow. A truncated stream ends in Z_BUF_ERROR and is therefore
  // rejected below.
  while (result == Z_OK) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    // Appends just the bytes this round produced, the buffer size minus what is still free.
    out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : Bytes{};
}

std::string DataPath(const std::string& name) { return std::string(TAVINOR_SOURCE_DIR) + "/tests/data/pdfhelp/" + name; }

// Overwrites any FONTCONFIG_FILE already set.
void UseFixtureFonts() { setenv("FONTCONFIG_FILE", PDFHELP_FIXTURE_DIR "/fonts.conf", 1); }

std::string FixtureFont(const std::string& name) { return std::string(PDFHELP_FIXTURE_DIR) + "/fonts/" + name; }

std::string MalformedFont(const std::string& name) {
  return std::string(PDFHELP_FIXTURE_DIR) + "/malformed/" + name;
}

}  // namespace tavinor::pdfhelp::testing
