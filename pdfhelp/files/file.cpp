/*
 * Wraps a C FILE pointer as a move-only owner; std::exchange passes the pointer on, and the object
 * that holds it last closes it. Writes and Close throw Failure with the code the caller passes;
 * reads report through their return value.
 */
#include "pdfhelp/files/file.h"

#include <utility>

#include "pdfhelp/failure.h"

namespace tavinor::pdfhelp {

File File::OpenForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

File File::Create(const std::string& path) { return File(std::fopen(path.c_str(), "wb")); }

File::~File() {
  if (file_ != nullptr) std::fclose(file_);
}

File::File(File&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The file this object already owns is closed before it takes the other's, so no handle is
    // left open.
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
  }
  return *this;
}

size_t File::Read(void* buffer, size_t count) { return std::fread(buffer, 1, count, file_); }

bool File::ReadAt(uint64_t offset, void* buffer, size_t count) {
  if (!Seek(offset)) return false;
  return std::fread(buffer, 1, count, file_) == count;
}

int64_t File::Size() {
  // The position is moved to the end and left there, so a Read after Size needs a Seek first.
  if (std::fseek(file_, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file_);
  return size;
}

bool File::Seek(uint64_t offset) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

void File::Write(std::span<const uint8_t> bytes, int errorCode) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    throw Failure(errorCode, "cannot write the output file");
  }
}

void File::Write(std::string_view text, int errorCode) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    throw Failure(errorCode, "cannot write the output file");
  }
}

void File::Close(int errorCode) {
  // The pointer is cleared before fclose so the destructor does not close it again, even when
  // Close throws.
  std::FILE* file = std::exchange(file_, nullptr);
  if (file != nullptr && std::fclose(file) != 0) throw Failure(errorCode, "cannot finish the output file");
}

}  // namespace tavinor::pdfhelp
