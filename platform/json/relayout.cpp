/*
 * Copies a JSON document into a JsonWriter by turning each reader event into the matching writer
 * call. The writer's layout and form apply to the copy. A number too large for a double is written
 * as null and marks the copy as failed.
 */
#include "platform/json/relayout.h"

#include <vector>

#include "platform/json/reader.h"

namespace tavinor::json {
namespace {

class Copier : public Handler {
 public:
  explicit Copier(JsonWriter& out) : out_(out) {}
  // Set by the first out-of-range number. Reading goes on, and Relayout then returns false.
  bool beyond_double = false;

  void BeginObject() override {
    objects_.push_back(true);
    out_.BeginObject();
  }
  void BeginArray() override {
    objects_.push_back(false);
    out_.BeginArray();
  }
  // objects_ tells End whether the container it closes is an object or an array.
  void End() override {
    if (objects_.back()) {
      out_.EndObject();
    } else {
      out_.EndArray();
    }
    objects_.pop_back();
  }
  void Key(std::string_view name) override { out_.Key(name); }
  void String(std::string_view text) override { out_.String(text); }
  void NumberValue(const Number& number) override {
    switch (number.kind) {
      case Number::Kind::Signed: out_.Integer(number.signed_integer); break;
      case Number::Kind::Unsigned: out_.UnsignedInteger(number.unsigned_integer); break;
      case Number::Kind::Float: out_.Number(number.real); break;
      case Number::Kind::OutOfRange:
        beyond_double = true;
        out_.Null();
        break;
    }
  }
  void Boolean(bool value) override { out_.Boolean(value); }
  void Null() override { out_.Null(); }

 private:
  JsonWriter& out_;
  std::vector<bool> objects_;  // per open container: an object, else an array
};

}  // namespace

bool Relayout(std::string_view text, JsonWriter& out) {
  // Every nesting level takes at least one bracket byte, so this limit can never refuse a text.
  Reader reader(text.size() + 1);  // any depth the text can hold
  Copier copier(out);
  return reader.Read(text, copier) && !copier.beyond_double;
}

}  // namespace tavinor::json
