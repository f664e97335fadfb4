#pragma once
// MD5 message digest (RFC 1321).

#include <array>
#include <cstdint>
#include <span>

namespace tavinor::pdfhelp {

class Md5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  Md5();
  void Update(std::span<const uint8_t> data);
  // The digest of everything given; the object must not be used afterwards.
  Digest Finish();

  static Digest Of(std::span<const uint8_t> data);

 private:
  void Transform(const uint8_t* block);

  std::array<uint32_t, 4> state_;
  std::array<uint8_t, 64> buffer_{};
  uint64_t length_ = 0;  // bytes given so far
};

}  // namespace tavinor::pdfhelp
