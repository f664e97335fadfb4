/*
 * RC4 key schedule and keystream. The i and j indices stay in the object between Process calls, so
 * successive blocks continue one stream.
 */
#include "pdfhelp/crypt/rc4.h"

#include <utility>

namespace tavinor::pdfhelp {

Rc4::Rc4(std::span<const uint8_t> key) {
  for (size_t k = 0; k < 256; ++k) state_[k] = static_cast<uint8_t>(k);
  const uint8_t zero = 0;
  if (key.empty()) key = std::span<const uint8_t>(&zero, 1);
  uint8_t j = 0;
  for (size_t k = 0; k < 256; ++k) {
    // j wraps mod 256 through the cast, and the key repeats: a 5-byte key is used 51 times over,
    // plus its first byte.
    j = static_cast<uint8_t>(j + state_[k] + key[k % key.size()]);
    std::swap(state_[k], state_[j]);
  }
}

void Rc4::Process(std::span<uint8_t> data) {
  uint8_t i = i_;
  uint8_t j = j_;
  uint8_t* s = state_.data();
  for (uint8_t& byte : data) {
    i = static_cast<uint8_t>(i + 1);
    const uint8_t si = s[i];
    j = static_cast<uint8_t>(j + si);
    const uint8_t sj = s[j];
    s[i] = sj;
    s[j] = si;
    byte ^= s[static_cast<uint8_t>(si + sj)];
  }
  i_ = i;
  j_ = j;
}

}  // namespace tavinor::pdfhelp
