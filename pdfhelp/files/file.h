#pragma once
// A binary file opened with the C library, closed when it goes out of scope.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace tavinor::pdfhelp {

class File {
 public:
  // An empty handle when the file cannot be opened or created.
  static File OpenForReading(const std::string& path);
  static File Create(const std::string& path);

  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  // Reads up to count bytes; returns the number read (0 at the end).
  size_t Read(void* buffer, size_t count);
  // Reads exactly count bytes at offset; false when the file is shorter.
  bool ReadAt(uint64_t offset, void* buffer, size_t count);
  // The file's size in bytes; -1 when it cannot be told.
  int64_t Size();
  bool Seek(uint64_t offset);
  // Throws Failure(errorCode) when the bytes cannot all be written.
  void Write(std::span<const uint8_t> bytes, int errorCode);
  void Write(std::string_view text, int errorCode);
  // Flushes and closes; throws Failure(errorCode) when the data did not reach the file.
  void Close(int errorCode);
  std::FILE* handle() { return file_; }

 private:
  explicit File(std::FILE* file) : file_(file) {}
  std::FILE* file_ = nullptr;
};

}  // namespace tavinor::pdfhelp
