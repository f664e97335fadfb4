#pragma once
// Automation strings (BSTR) and their conversion to and from UTF-8.

#include <string>
#include <string_view>

#include "platform/automation/automation.h"

namespace tavinor::automation {

// A new BSTR holding the UTF-8 text; invalid UTF-8 becomes U+FFFD. Throws
// std::bad_alloc when memory runs out.
AUTOMATION_API BSTR AllocBstr(std::string_view utf8);
AUTOMATION_API BSTR AllocBstr(std::u16string_view utf16);
// The text as UTF-8 ("" for a null BSTR); unpaired surrogates become U+FFFD.
AUTOMATION_API std::string ToUtf8(BSTR text);
AUTOMATION_API std::string ToUtf8(std::u16string_view text);
AUTOMATION_API std::u16string ToUtf16(std::string_view utf8);
// The characters of a BSTR (empty for null).
inline std::u16string_view View(BSTR text) {
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// Owns one BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : text_(AllocBstr(utf8)) {}
  static Bstr Adopt(BSTR text) {
    Bstr b;
    b.text_ = text;
    return b;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : text_(other.Detach()) {}
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) {
      SysFreeString(text_);
      text_ = other.Detach();
    }
    return *this;
  }
  ~Bstr() { SysFreeString(text_); }

  BSTR Get() const { return text_; }
  BSTR Detach() {
    BSTR t = text_;
    text_ = nullptr;
    return t;
  }
  BSTR* Put() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  std::string Utf8() const { return ToUtf8(text_); }

 private:
  BSTR text_ = nullptr;
};

}  // namespace tavinor::automation
