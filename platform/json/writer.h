#pragma once
// A small JSON writer into a buffer of its own: compact output, with a space
// after each comma and colon, or indented for output people read; commas
// placed by the writer. A double that is not finite becomes null. Texts are
// taken as UTF-8; a byte that is not part of a well-formed sequence is
// written as U+FFFD.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavinor::json {

// Keys known beforehand (the member names of our own lists), kept ready as
// `,"Name":` so that writing one is a single copy of fixed size. Names need
// no escaping and have at most kLongest bytes.
class KnownKeys {
 public:
  static constexpr std::size_t kLongest = 44;
  static constexpr std::size_t kStride = kLongest + 4;  // room one key takes when written
  explicit KnownKeys(std::span<const std::string_view> names);
  // Writes key number index at p, with a comma before it unless it is the
  // first of its object; needs kStride bytes of room. Returns the end.
  char* Write(char* p, std::size_t index, bool first) const {
    const char* fragment = fragments_.data() + index * kStride;
    std::size_t size = sizes_[index];
    if (first) ++fragment, --size;  // no comma before the first member
    // The whole stride is copied: one fixed-size copy is cheaper than an exact one.
    std::memcpy(p, fragment, kStride);
    return p + size;
  }

 private:
  std::string fragments_;      // kStride bytes per key, and one stride of padding
  std::vector<uint8_t> sizes_;  // with the comma
};

class JsonWriter {
 public:
  // Spaced: {"a": 1, "b": [2, 3]}. Indented: each member and element on a
  // line of its own, two spaces deeper than its container ("key": value),
  // an empty object or array as {} or [].
  enum class Layout { Compact, Spaced, Indented };
  // How doubles and two control characters are spelled.
  //   Shortest: std::to_chars's shortest exact form (100, 1e-04, 0.001,
  //             1.5e+20); backspace and form feed as \u0008 and \u000c.
  //   Pointed:  a double always shows as one: the same value with a point
  //             or an exponent (100.0, 0.0001, 1e-05, 1.5e+20; fixed from
  //             1e-4 up to 15 digits before the point); backspace and form
  //             feed as \b and \f. The kalvor client's readable output, the
  //             ids it echoes and the backup list have always looked so.
  enum class Form { Shortest, Pointed };
  explicit JsonWriter(Layout layout = Layout::Compact, Form form = Form::Shortest) : layout_(layout), form_(form) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);
  // A key known to need no escaping (a member name of our own lists).
  void PlainKey(std::string_view key);
  void String(std::string_view text);
  void Number(double value);
  void Integer(long long value);
  void UnsignedInteger(unsigned long long value);
  void Boolean(bool value);
  void Null();

  // Direct writing, for a value made of many parts: Raw gives room for n
  // bytes after the separator the value needs; EndRaw takes the end of what
  // was written there. The Format functions write one part each.
  char* Raw(std::size_t n);
  void EndRaw(const char* end) { size_ = static_cast<std::size_t>(end - buffer_.data()); }
  static constexpr std::size_t kLongestNumber = 32;
  static char* FormatNumber(char* p, double value);         // kLongestNumber bytes of room
  static char* FormatPointedNumber(char* p, double value);  // kLongestNumber bytes of room
  static char* FormatInteger(char* p, long long value);     // kLongestNumber bytes of room
  static char* FormatBoolean(char* p, bool value);          // 5 bytes of room
  static char* FormatString(char* p, std::string_view text,
                            Form form = Form::Shortest);  // RoomForString(text.size())
  static std::size_t RoomForString(std::size_t bytes) { return 6 * bytes + 2; }

  void Reserve(std::size_t bytes);
  // Starts again with nothing written.
  void Clear();
  std::string_view text() const { return std::string_view(buffer_.data(), size_); }
  std::string Take();
  // Copies the text into target and starts again; a writer and a target
  // used again allocate nothing.
  void TakeInto(std::string& target);

 private:
  // A comma before every element but the first of its container.
  void Separate() {
    if (after_key_) {
      after_key_ = false;
    } else if (!first_.empty()) {
      if (layout_ == Layout::Indented) {
        NewLine(first_.back() ? "\n" : ",\n", first_.size());
      } else if (!first_.back()) {
        Append(',');
        if (layout_ == Layout::Spaced) Append(' ');
      }
      first_.back() = 0;
    }
  }
  // separator, then two spaces per level.
  void NewLine(std::string_view separator, std::size_t level);
  void End(char bracket);
  // Room for n more bytes at end().
  char* Room(std::size_t n) {
    if (buffer_.size() - size_ < n) Grow(n);
    return buffer_.data() + size_;
  }
  void Grow(std::size_t n);
  void Append(const char* text, std::size_t n);
  void Append(char c) { *Room(1) = c, ++size_; }

  std::string buffer_;  // its size is the room; the text is the first size_ bytes
  std::size_t size_ = 0;
  std::vector<char> first_;  // per open container: no element written yet
  bool after_key_ = false;
  Layout layout_;
  Form form_;
};

// The text as a JSON string literal, quotes included, as JsonWriter writes it.
std::string JsonQuote(std::string_view utf8, JsonWriter::Form form = JsonWriter::Form::Shortest);

}  // namespace tavinor::json
