#include "tools/kalvor/json_reader.h"

#include <charconv>
#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>

namespace tavinor::kalvor {

using Json = nlohmann::ordered_json;

double JsonValue::number() const {
  switch (kind) {
    case Kind::Integer:
      return static_cast<double>(integer);
    case Kind::Unsigned:
      return static_cast<double>(unsigned_integer);
    default:
      return real;
  }
}

// The common case, read in one pass: it gives up (false) on anything it
// does not take on, and the document is then read by nlohmann::json.
class JsonDocument::FastParser {
 public:
  FastParser(JsonDocument& document, std::string_view text)
      : d_(document), p_(text.data()), end_(text.data() + text.size()) {}

  bool Run() {
    SkipSpace();
    if (!Value(d_.root_, 0)) return false;
    SkipSpace();
    return p_ == end_;
  }

 private:
  // Deeper documents, longer containers: nlohmann::json's turn.
  static constexpr int kMaxDepth = 32;
  static constexpr std::size_t kMaxMembers = 64;

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool Value(JsonValue& v, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return Container(v, depth, true);
      case '[':
        return Container(v, depth, false);
      case '"':
        v.kind = JsonValue::Kind::String;
        return String(v.text);
      case 't':
        v.kind = JsonValue::Kind::Boolean;
        v.boolean = true;
        return Word("true");
      case 'f':
        v.kind = JsonValue::Kind::Boolean;
        return Word("false");
      case 'n':
        v.kind = JsonValue::Kind::Null;
        return Word("null");
      default:
        return Number(v);
    }
  }

  bool Word(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // Printable ASCII only: escapes and other bytes need the full rules.
  bool String(std::string_view& text) {
    const char* start = ++p_;
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        text = std::string_view(start, static_cast<std::size_t>(p_ - start));
        ++p_;
        return true;
      }
      if (c < 0x20 || c == '\\' || c >= 0x80) return false;
      ++p_;
    }
    return false;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)? ; whole numbers of up to 18 digits, which
  // are exact in 64 bits. An exponent is left to nlohmann::json.
  bool Number(JsonValue& v) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || !IsDigit(*p_)) return false;
    const char* digits = p_;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && IsDigit(*p_)) ++p_;
    }
    const char* digits_end = p_;
    bool fraction = false;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !IsDigit(*p_)) return false;
      while (p_ != end_ && IsDigit(*p_)) ++p_;
      fraction = true;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) return false;
    if (!fraction) {
      if (digits_end - digits > 18) return false;
      uint64_t n = 0;
      for (const char* c = digits; c != digits_end; ++c) n = n * 10 + static_cast<uint64_t>(*c - '0');
      if (negative) {
        v.kind = JsonValue::Kind::Integer;
        v.integer = -static_cast<int64_t>(n);
      } else {
        v.kind = JsonValue::Kind::Unsigned;
        v.unsigned_integer = n;
      }
      return true;
    }
    // Correctly rounded, as strtod is.
    const auto result = std::from_chars(start, p_, v.real);
    if (result.ec != std::errc() || result.ptr != p_) return false;
    v.kind = JsonValue::Kind::Float;
    return true;
  }

  // An object or an array; its children go to the document's values in one
  // run when it closes.
  bool Container(JsonValue& v, int depth, bool object) {
    if (depth == kMaxDepth) return false;
    const char close = object ? '}' : ']';
    ++p_;
    const std::size_t mark = d_.pending_.size();
    SkipSpace();
    if (p_ != end_ && *p_ == close) {
      ++p_;
    } else {
      for (;;) {
        JsonValue child;
        if (object) {
          if (p_ == end_ || *p_ != '"' || !String(child.key)) return false;
          // A repeated key: nlohmann::json's rule for it is kept by nlohmann::json.
          for (std::size_t i = mark; i < d_.pending_.size(); ++i) {
            if (d_.pending_[i].key == child.key) return false;
          }
          SkipSpace();
          if (p_ == end_ || *p_ != ':') return false;
          ++p_;
          SkipSpace();
        }
        if (!Value(child, depth + 1)) return false;
        d_.pending_.push_back(child);
        if (d_.pending_.size() - mark > kMaxMembers) return false;
        SkipSpace();
        if (p_ == end_) return false;
        if (*p_ == ',') {
          ++p_;
          SkipSpace();
          continue;
        }
        if (*p_ != close) return false;
        ++p_;
        break;
      }
    }
    v.kind = object ? JsonValue::Kind::Object : JsonValue::Kind::Array;
    v.first = static_cast<uint32_t>(d_.values_.size());
    v.count = static_cast<uint32_t>(d_.pending_.size() - mark);
    d_.values_.insert(d_.values_.end(), d_.pending_.begin() + static_cast<std::ptrdiff_t>(mark), d_.pending_.end());
    d_.pending_.resize(mark);
    return true;
  }

  JsonDocument& d_;
  const char* p_;
  const char* end_;
};

void JsonDocument::Parse(std::string_view text) {
  root_ = JsonValue();
  values_.clear();
  pending_.clear();
  owned_.clear();
  if (ParseFast(text)) return;
  root_ = JsonValue();
  values_.clear();
  pending_.clear();
  ParseWithNlohmann(text);
}

bool JsonDocument::ParseFast(std::string_view text) { return FastParser(*this, text).Run(); }

void JsonDocument::ParseWithNlohmann(std::string_view text) {
  Json parsed;
  try {
    parsed = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, ..." without its tag.
    std::string message = e.what();
    if (const auto end = message.find("] "); message.starts_with("[json.exception") && end != std::string::npos) {
      message.erase(0, end + 2);
    }
    throw JsonSyntaxError("invalid JSON: " + message);
  }
  // Level by level, so that each container's children lie together and no
  // depth of nesting needs a deeper stack.
  constexpr uint32_t kRoot = UINT32_MAX;
  std::vector<std::pair<const Json*, uint32_t>> queue{{&parsed, kRoot}};
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const Json& node = *queue[q].first;
    const uint32_t index = queue[q].second;
    JsonValue v;
    v.key = index == kRoot ? std::string_view() : values_[index].key;
    switch (node.type()) {
      case Json::value_t::object:
      case Json::value_t::array: {
        v.kind = node.is_object() ? JsonValue::Kind::Object : JsonValue::Kind::Array;
        v.first = static_cast<uint32_t>(values_.size());
        v.count = static_cast<uint32_t>(node.size());
        values_.resize(values_.size() + node.size());
        uint32_t child = v.first;
        if (node.is_object()) {
          for (const auto& [key, value] : node.items()) {
            values_[child].key = owned_.emplace_back(key);
            queue.emplace_back(&value, child++);
          }
        } else {
          for (const Json& value : node) queue.emplace_back(&value, child++);
        }
        break;
      }
      case Json::value_t::string:
        v.kind = JsonValue::Kind::String;
        v.text = owned_.emplace_back(node.get_ref<const std::string&>());
        break;
      case Json::value_t::boolean:
        v.kind = JsonValue::Kind::Boolean;
        v.boolean = node.get<bool>();
        break;
      case Json::value_t::number_integer:
        v.kind = JsonValue::Kind::Integer;
        v.integer = node.get<int64_t>();
        break;
      case Json::value_t::number_unsigned:
        v.kind = JsonValue::Kind::Unsigned;
        v.unsigned_integer = node.get<uint64_t>();
        break;
      case Json::value_t::number_float:
        v.kind = JsonValue::Kind::Float;
        v.real = node.get<double>();
        break;
      default:
        break;
    }
    (index == kRoot ? root_ : values_[index]) = v;
  }
}

namespace {

void DumpScalar(const Json& value, std::string& out) { out += value.dump(); }

}  // namespace

// Compact, as nlohmann::json's dump() writes it; the scalars are written by
// nlohmann::json itself.
std::string JsonDocument::Dump(const JsonValue& value) const {
  std::string out;
  // Iterative: (value, next child to write) per open container.
  struct Open {
    const JsonValue* container;
    uint32_t next;
  };
  std::vector<Open> open;
  const JsonValue* v = &value;
  for (;;) {
    if (v) {
      switch (v->kind) {
        case JsonValue::Kind::Null:
          out += "null";
          break;
        case JsonValue::Kind::Boolean:
          out += v->boolean ? "true" : "false";
          break;
        case JsonValue::Kind::Integer:
          DumpScalar(Json(v->integer), out);
          break;
        case JsonValue::Kind::Unsigned:
          DumpScalar(Json(v->unsigned_integer), out);
          break;
        case JsonValue::Kind::Float:
          DumpScalar(Json(v->real), out);
          break;
        case JsonValue::Kind::String:
          DumpScalar(Json(std::string(v->text)), out);
          break;
        case JsonValue::Kind::Array:
        case JsonValue::Kind::Object:
          out += v->is_object() ? '{' : '[';
          open.push_back({v, 0});
          break;
      }
      v = nullptr;
    }
    if (open.empty()) return out;
    Open& top = open.back();
    if (top.next == top.container->count) {
      out += top.container->is_object() ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (top.next > 0) out += ',';
    v = &values_[top.container->first + top.next++];
    if (top.container->is_object()) {
      DumpScalar(Json(std::string(v->key)), out);
      out += ':';
    }
  }
}

}  // namespace tavinor::kalvor
