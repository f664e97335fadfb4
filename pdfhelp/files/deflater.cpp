/*
 * Drives one zlib deflate stream. Flush and Finish both go through Run, which refills the same
 * output buffer as often as needed and writes each filled part to the file at once.
 */
#include "pdfhelp/files/deflater.h"

#include "pdfhelp/failure.h"

namespace tavinor::pdfhelp {

Deflater::Deflater(File& out, size_t outputBufferSize, int writeErrorCode)
    : out_(out), buffer_(outputBufferSize), writeErrorCode_(writeErrorCode) {
  // stream_ is value-initialized, so zalloc, zfree and opaque are null and zlib uses its own
  // allocators; open_ stays false unless this call succeeds.
  if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw Failure(kCompressorStart, "the compressor cannot start");
  }
  open_ = true;
}

Deflater::~Deflater() {
  if (open_) deflateEnd(&stream_);
}

int Deflater::Run(std::span<const uint8_t> block, int flush) {
  stream_.next_in = const_cast<Bytef*>(block.data());
  stream_.avail_in = static_cast<uInt>(block.size());
  int result = Z_OK;
  // Run until the input is taken and the output buffer was not filled up,
  // which is when zlib has nothing more to give for this flush.
  do {
    stream_.next_out = buffer_.data();
    stream_.avail_out = static_cast<uInt>(buffer_.size());
    result = deflate(&stream_, flush);
    // On Z_STREAM_ERROR nothing is written and the caller gets the status.
    if (result == Z_STREAM_ERROR) return result;
    const size_t produced = buffer_.size() - stream_.avail_out;
    out_.Write(std::span<const uint8_t>(buffer_.data(), produced), writeErrorCode_);
    written_ += static_cast<int64_t>(produced);
    if (result == Z_STREAM_END) break;
  } while (stream_.avail_out == 0 || stream_.avail_in != 0);
  return result;
}

int Deflater::Flush(std::span<const uint8_t> block) {
  const int result = Run(block, Z_SYNC_FLUSH);
  return result == Z_BUF_ERROR ? Z_OK : result;
}

int Deflater::Finish(std::span<const uint8_t> block) { return Run(block, Z_FINISH); }

int Deflater::End() {
  if (!open_) return Z_STREAM_ERROR;
  // open_ is cleared first so the destructor does not end the stream a second time.
  open_ = false;
  return deflateEnd(&stream_);
}

}  // namespace tavinor::pdfhelp
