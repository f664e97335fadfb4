#include "tools/kalvor/json_reader.h"

#include <algorithm>
#include <cstring>

#include <simdjson.h>

#include "platform/json/error_locator.h"
#include "platform/json/parse_error_text.h"
#include "platform/json/writer.h"

namespace tavinor::kalvor {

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

namespace {

// Deeper nesting than any case needs is refused, so that no document can
// make the reader's stacks grow without end.
constexpr std::size_t kMaxDepth = 10000;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// Builds the document from the reader's values: the children of a
// container go to the document's values in one run when it closes.
class JsonDocument::Builder : public tavinor::json::Handler {
 public:
  explicit Builder(JsonDocument& document) : d_(document) {}

  bool out_of_range() const { return out_of_range_; }

  void BeginObject() override { Begin(JsonValue::Kind::Object); }
  void BeginArray() override { Begin(JsonValue::Kind::Array); }
  void End() override {
    OpenContainer open = d_.open_.back();
    d_.open_.pop_back();
    JsonValue& v = open.container;
    v.first = static_cast<uint32_t>(d_.values_.size());
    v.count = static_cast<uint32_t>(d_.pending_.size() - open.first_child);
    const auto children = d_.pending_.begin() + static_cast<std::ptrdiff_t>(open.first_child);
    d_.values_.insert(d_.values_.end(), children, d_.pending_.end());
    d_.pending_.erase(children, d_.pending_.end());
    Place(v);
  }
  void Key(std::string_view name) override { key_ = name; }
  void String(std::string_view text) override {
    JsonValue v = Started(JsonValue::Kind::String);
    v.text = text;
    Place(v);
  }
  void NumberValue(const tavinor::json::Number& number) override {
    using Kind = tavinor::json::Number::Kind;
    JsonValue v;
    switch (number.kind) {
      case Kind::Signed:
        // A whole number below 0 is signed, any other unsigned. ("-0" is
        // signed where only the literal is kept: 0 is 0 to everything the
        // case runner does with it.)
        if (number.signed_integer < 0 || number.literal.starts_with('-')) {
          v = Started(JsonValue::Kind::Integer);
          v.integer = number.signed_integer;
        } else {
          v = Started(JsonValue::Kind::Unsigned);
          v.unsigned_integer = static_cast<uint64_t>(number.signed_integer);
        }
        break;
      case Kind::Unsigned:
        v = Started(JsonValue::Kind::Unsigned);
        v.unsigned_integer = number.unsigned_integer;
        break;
      case Kind::Float:
        v = Started(JsonValue::Kind::Float);
        v.real = number.real;
        break;
      case Kind::OutOfRange:
        out_of_range_ = true;
        v = Started(JsonValue::Kind::Null);
        break;
    }
    Place(v);
  }
  void Boolean(bool value) override {
    JsonValue v = Started(JsonValue::Kind::Boolean);
    v.boolean = value;
    Place(v);
  }
  void Null() override { Place(Started(JsonValue::Kind::Null)); }

 private:
  JsonValue Started(JsonValue::Kind kind) {
    JsonValue v;
    v.kind = kind;
    v.key = key_;
    return v;
  }

  void Begin(JsonValue::Kind kind) { d_.open_.push_back({Started(kind), d_.pending_.size()}); }

  // A finished value goes to its container, or is the root.
  void Place(const JsonValue& v) {
    if (d_.open_.empty()) {
      d_.root_ = v;
      return;
    }
    const OpenContainer& parent = d_.open_.back();
    if (parent.container.kind == JsonValue::Kind::Object) {
      // A repeated key keeps its first place and takes the last value.
      for (std::size_t i = parent.first_child; i < d_.pending_.size(); ++i) {
        if (d_.pending_[i].key == v.key) {
          d_.pending_[i] = v;
          return;
        }
      }
    } else {
      d_.pending_.push_back(v);
      d_.pending_.back().key = {};
      return;
    }
    d_.pending_.push_back(v);
  }

  JsonDocument& d_;
  std::string_view key_;
  bool out_of_range_ = false;
};

// The DOM reader and its tree. Each container's children take one run of
// the document's values, reserved when the container is reached and filled
// from its elements; the containers among them are reached later, from a
// list of those still to fill, so that no nesting deepens the stack.
struct JsonDocument::Dom {
  simdjson::dom::parser parser;
  std::string buffer;  // the text, and the padding simdjson reads past its end
  struct Unfilled {
    uint32_t at;  // in values_, or kRoot
    simdjson::dom::element element;
  };
  static constexpr uint32_t kRoot = UINT32_MAX;
  std::vector<Unfilled> unfilled;
  std::vector<simdjson::dom::element> run;  // the elements of the run being filled

  // The value of a scalar, or the kind of a container (filled later); v
  // starts empty.
  static void Set(simdjson::dom::element element, JsonValue& v) {
    using simdjson::dom::element_type;
    switch (element.type()) {
      case element_type::OBJECT:
        v.kind = JsonValue::Kind::Object;
        return;
      case element_type::ARRAY:
        v.kind = JsonValue::Kind::Array;
        return;
      case element_type::STRING:
        v.kind = JsonValue::Kind::String;
        v.text = element.get_string().value_unsafe();
        return;
      case element_type::BOOL:
        v.kind = JsonValue::Kind::Boolean;
        v.boolean = element.get_bool().value_unsafe();
        return;
      case element_type::NULL_VALUE:
        v.kind = JsonValue::Kind::Null;
        return;
      case element_type::INT64: {
        // A whole number below 0 is signed, any other unsigned (-0 is 0 to
        // everything the case runner does with it).
        const int64_t number = element.get_int64().value_unsafe();
        if (number < 0) {
          v.kind = JsonValue::Kind::Integer;
          v.integer = number;
        } else {
          v.kind = JsonValue::Kind::Unsigned;
          v.unsigned_integer = static_cast<uint64_t>(number);
        }
        return;
      }
      case element_type::UINT64:
        v.kind = JsonValue::Kind::Unsigned;
        v.unsigned_integer = element.get_uint64().value_unsafe();
        return;
      case element_type::DOUBLE:
        v.kind = JsonValue::Kind::Float;
        v.real = element.get_double().value_unsafe();
        return;
    }
  }

  // Builds values from the tree under root; nothing in it can fail, the
  // DOM reader has checked the whole text.
  void Build(simdjson::dom::element root, JsonValue& root_value, std::vector<JsonValue>& values) {
    Set(root, root_value);
    unfilled.clear();
    if (root_value.is_object() || root_value.is_array()) unfilled.push_back({kRoot, root});
    while (!unfilled.empty()) {
      const Unfilled next = unfilled.back();
      unfilled.pop_back();
      const auto first = static_cast<uint32_t>(values.size());
      run.clear();
      simdjson::dom::object object;
      simdjson::dom::array array;
      if (next.element.get_object().get(object) == simdjson::SUCCESS) {
        for (const simdjson::dom::key_value_pair member : object) {
          // A repeated key keeps its first place and takes the last value.
          std::size_t at = first;
          while (at < values.size() && values[at].key != member.key) ++at;
          if (at == values.size()) {
            values.emplace_back();
            run.push_back(member.value);
          } else {
            values[at] = JsonValue();
            run[at - first] = member.value;
          }
          values[at].key = member.key;
          Set(member.value, values[at]);
        }
      } else if (next.element.get_array().get(array) == simdjson::SUCCESS) {
        for (const simdjson::dom::element item : array) {
          Set(item, values.emplace_back());
          run.push_back(item);
        }
      }
      const auto count = static_cast<uint32_t>(values.size() - first);
      JsonValue& container = next.at == kRoot ? root_value : values[next.at];
      container.first = first;
      container.count = count;
      for (uint32_t i = 0; i < count; ++i) {
        const JsonValue& child = values[first + i];
        if (child.is_object() || child.is_array()) unfilled.push_back({first + i, run[i]});
      }
    }
  }
};

JsonDocument::JsonDocument() : dom_(std::make_unique<Dom>()), reader_(kMaxDepth) {}

JsonDocument::~JsonDocument() = default;

void JsonDocument::Parse(std::string_view text) {
  root_ = JsonValue();
  values_.clear();
  pending_.clear();
  open_.clear();
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  Dom& dom = *dom_;
  const std::size_t room = text.size() + simdjson::SIMDJSON_PADDING;
  if (dom.buffer.size() < room) dom.buffer.resize(std::max(room, 2 * dom.buffer.size()));
  std::memcpy(dom.buffer.data(), text.data(), text.size());
  std::memset(dom.buffer.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  // Nesting deeper than kMaxDepth is refused by the DOM reader.
  const std::size_t depth = std::min(kMaxDepth, text.size()) + 1;
  simdjson::error_code error = simdjson::SUCCESS;
  if (dom.parser.max_depth() < depth || dom.parser.capacity() < text.size()) {
    error = dom.parser.allocate(std::max(text.size(), dom.parser.capacity()), std::max(depth, dom.parser.max_depth()));
  }
  simdjson::dom::element root;
  if (!error) error = dom.parser.parse(reinterpret_cast<const uint8_t*>(dom.buffer.data()), text.size(), false).get(root);
  if (!error) return dom.Build(root, root_, values_);
  if (error != simdjson::NUMBER_ERROR) Refuse(text);
  // A number the DOM reader cannot hold: the literals, one by one.
  Builder builder(*this);
  if (!reader_.Read(text, builder) || builder.out_of_range()) Refuse(text);
}

// Words the fault as the client always has: "invalid JSON: parse error at
// line 1, column 4: ...", or a number too large for a double.
void JsonDocument::Refuse(std::string_view text) const {
  if (const std::optional<tavinor::json::ParseErrorText> fault = tavinor::json::FindParseError(text)) {
    if (fault->kind == tavinor::json::ParseErrorText::Kind::NumberOverflow) throw JsonNumberOverflow(fault->Tagged());
    throw JsonSyntaxError("invalid JSON: " + fault->message);
  }
  // Read so, the text is JSON: a NUL byte ended it, or it nests deeper than kMaxDepth.
  throw JsonSyntaxError("invalid JSON: " +
                        tavinor::json::LocateError(text, {.max_depth = kMaxDepth, .refuse_repeated_members = false})
                            .value_or("not one JSON value"));
}

// Compact, numbers with a point and \b, as the client has always echoed
// values.
std::string JsonDocument::Dump(const JsonValue& value) const {
  using tavinor::json::JsonWriter;
  JsonWriter out(JsonWriter::Layout::Compact, JsonWriter::Form::Pointed);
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
          out.Null();
          break;
        case JsonValue::Kind::Boolean:
          out.Boolean(v->boolean);
          break;
        case JsonValue::Kind::Integer:
          out.Integer(v->integer);
          break;
        case JsonValue::Kind::Unsigned:
          out.UnsignedInteger(v->unsigned_integer);
          break;
        case JsonValue::Kind::Float:
          out.Number(v->real);
          break;
        case JsonValue::Kind::String:
          out.String(v->text);
          break;
        case JsonValue::Kind::Array:
          out.BeginArray();
          open.push_back({v, 0});
          break;
        case JsonValue::Kind::Object:
          out.BeginObject();
          open.push_back({v, 0});
          break;
      }
      v = nullptr;
    }
    if (open.empty()) return out.Take();
    Open& top = open.back();
    if (top.next == top.container->count) {
      if (top.container->is_object()) {
        out.EndObject();
      } else {
        out.EndArray();
      }
      open.pop_back();
      continue;
    }
    v = &values_[top.container->first + top.next++];
    if (top.container->is_object()) out.Key(v->key);
  }
}

}  // namespace tavinor::kalvor
