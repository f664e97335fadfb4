#pragma once
// A small JSON writer into a string: compact output, commas placed by the
// writer. Doubles are written in their shortest exact form; a value that is
// not finite becomes null. Texts are taken as UTF-8; a byte that is not
// part of a well-formed sequence is written as U+FFFD.

#include <string>
#include <string_view>
#include <vector>

namespace kalvor_client {

class JsonWriter {
 public:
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
  void Boolean(bool value);
  void Null();

  void Reserve(std::size_t bytes) { out_.reserve(bytes); }
  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void Separate();

  std::string out_;
  std::vector<char> first_;  // per open container: no element written yet
  bool after_key_ = false;
};

}  // namespace kalvor_client
