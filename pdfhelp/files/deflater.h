#pragma once
// A zlib deflate stream (default level, zlib format) that compresses blocks
// into a fixed output buffer and writes what it produces to a file, so memory
// does not grow with the input.

#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

#include "pdfhelp/files/file.h"

namespace tavinor::pdfhelp {

// Result code of a compressor that zlib cannot start, as the host knows it.
inline constexpr int kCompressorStart = -30;

class Deflater {
 public:
  // Throws Failure(kCompressorStart) when zlib cannot start the compressor.
  Deflater(File& out, size_t outputBufferSize, int writeErrorCode);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses a block with a sync flush; returns zlib's status (Z_OK, or
  // Z_BUF_ERROR for an empty block, which is harmless).
  int Flush(std::span<const uint8_t> block);
  // Compresses the last block and ends the stream; returns Z_STREAM_END when
  // the stream is complete.
  int Finish(std::span<const uint8_t> block);
  // Releases the compressor; returns zlib's status of deflateEnd.
  int End();
  // Bytes of compressed data written so far.
  int64_t written() const { return written_; }

 private:
  int Run(std::span<const uint8_t> block, int flush);

  File& out_;
  std::vector<uint8_t> buffer_;
  int writeErrorCode_;
  z_stream stream_{};
  bool open_ = false;
  int64_t written_ = 0;
};

}  // namespace tavinor::pdfhelp
