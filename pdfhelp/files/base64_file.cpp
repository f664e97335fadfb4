/*
 * Streams a file through Base64 in blocks of 64800 bytes, which is 1200 full lines of 54 input
 * bytes, so every block but the last ends exactly at a line end. lineFill carries the line
 * position from one block to the next. The text buffer collects one block's characters and CR LF
 * breaks and is written once per block.
 */
#include "pdfhelp/files/base64_file.h"

#include <array>
#include <vector>

#include "pdfhelp/failure.h"
#include "pdfhelp/files/file.h"

namespace tavinor::pdfhelp {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineChars = 72;
constexpr size_t kLineBytes = kLineChars / 4 * 3;  // 54 input bytes fill one line
constexpr size_t kLinesPerBlock = 1200;
constexpr size_t kBlockBytes = kLineBytes * kLinesPerBlock;

// Encodes whole groups of three; returns the position after the last character.
char* EncodeGroups(const uint8_t* in, size_t count, char* out) {
  for (size_t i = 0; i + 3 <= count; i += 3) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = kAlphabet[(v >> 6) & 63];
    out[3] = kAlphabet[v & 63];
    out += 4;
  }
  return out;
}

}  // namespace

Base64Result EncodeFileBase64(const std::string& inputPath, const std::string& outputPath) {
  File in = File::OpenForReading(inputPath);
  if (!in.isOpen()) return Base64Result::InputNotOpened;
  File out = File::Create(outputPath);
  if (!out.isOpen()) return Base64Result::OutputNotCreated;

  std::vector<uint8_t> block(kBlockBytes);
  // A block writes at most 1200 lines of 72 characters and 1200 CR LF pairs, the first one closing
  // the line the previous block filled: 88800 bytes, with 8 to spare.
  std::vector<char> text(kLinesPerBlock * (kLineChars + 2) + 8);
  size_t lineFill = 0;  // characters on the current output line
  for (;;) {
    // Fill the block completely so that only the last one has a partial group.
    size_t have = 0;
    while (have < block.size()) {
      const size_t got = in.Read(block.data() + have, block.size() - have);
      if (got == 0) break;
      have += got;
    }
    if (have < block.size() && std::ferror(in.handle())) throw Failure(-1, "cannot read the input file");
    if (have == 0) break;
    char* p = text.data();
    size_t done = 0;
    while (done < have) {
      // A line break goes before the 73rd character of a line.
      if (lineFill == kLineChars) {
        *p++ = '\r';
        *p++ = '\n';
        lineFill = 0;
      }
      const size_t left = have - done;
      if (lineFill == 0 && left >= kLineBytes) {
        p = EncodeGroups(block.data() + done, kLineBytes, p);
        done += kLineBytes;
        lineFill = kLineChars;
      } else if (left >= 3) {
        p = EncodeGroups(block.data() + done, 3, p);
        done += 3;
        lineFill += 4;
      } else {
        // One or two bytes are left only at the end of the input. With one byte, say 0x4D, v is
        // 0x4D0000 and the group is T, Q and two '='.
        const uint32_t v = (uint32_t{block[done]} << 16) | (left == 2 ? uint32_t{block[done + 1]} << 8 : 0);
        p[0] = kAlphabet[v >> 18];
        p[1] = kAlphabet[(v >> 12) & 63];
        p[2] = left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        p[3] = '=';
        p += 4;
        done = have;
        lineFill += 4;
      }
    }
    out.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                       static_cast<size_t>(p - text.data())),
              -1);
    // A short block means the input is over. A full block loops once more, and a read of nothing
    // then ends the loop, so the final CR LF is written only once.
    if (have < block.size()) break;
  }
  out.Write(std::string_view("\r\n"), -1);
  out.Close(-1);
  return Base64Result::Done;
}

}  // namespace tavinor::pdfhelp
