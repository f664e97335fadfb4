#pragma once
// Shared fixtures of the return data tests: a temporary folder and a log
// capture that collects WriteLog lines without their time stamps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "return_data/records/diagnostic_log.h"

namespace tavinor::return_data::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rovena-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return {};
  std::string bytes(size, '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Every WriteLog line while it lives, without the "DD-MM-YYYY HH:NN:SS:ZZZ "
// stamp.
class LogCapture {
 public:
  LogCapture() : log_((WriteBytes(folder_ / "log.txt", ""), folder_ / "log.txt")), redirect_(log_) {}

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const std::string& line : log_.lines()) texts.push_back(line.substr(kStampLength));
    // The first line is the start marker.
    texts.erase(texts.begin());
    return texts;
  }

  static constexpr size_t kStampLength = 24;

 private:
  TempFolder folder_;
  DiagnosticLog log_;
  ScopedLogRedirect redirect_;
};

}  // namespace tavinor::return_data::testing
