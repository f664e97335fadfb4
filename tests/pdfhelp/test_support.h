#pragma once
// Helpers of the Scrivel tests: temporary folders, files, commands, inflating.

#include <cstdint>
#include <string>
#include <vector>

namespace tavinor::pdfhelp::testing {

using Bytes = std::vector<uint8_t>;

// A fresh folder under /tmp, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);
void WriteFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

// Runs a shell command; returns its standard output and sets the exit status.
std::string RunCommand(const std::string& command, int* status = nullptr);
bool HaveTool(const std::string& name);
std::string Quote(const std::string& text);

// The zlib stream inflated; empty when it is not a complete stream.
Bytes Inflate(const Bytes& deflated);

std::string DataPath(const std::string& name);
// Points fontconfig at the fixture fonts (beside the system ones); call
// before the first font is realised.
void UseFixtureFonts();
std::string FixtureFont(const std::string& name);
std::string MalformedFont(const std::string& name);

}  // namespace tavinor::pdfhelp::testing
