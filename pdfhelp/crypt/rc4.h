#pragma once
// The RC4 stream cipher. One object is one keystream: successive calls
// continue it, so a long stream can be processed in blocks.

#include <array>
#include <cstdint>
#include <span>

namespace tavinor::pdfhelp {

class Rc4 {
 public:
  // An empty key gives the schedule of a one-byte zero key.
  explicit Rc4(std::span<const uint8_t> key);
  // XORs the keystream into data, in place.
  void Process(std::span<uint8_t> data);

 private:
  std::array<uint8_t, 256> state_{};
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

}  // namespace tavinor::pdfhelp
