#pragma once
// Reads a JSON document with simdjson and hands its values over one by one,
// in document order, to a handler that builds what its program needs. It
// says only whether the text is JSON: each program words a refusal its own
// way (see error_locator.h).
//
// Texts given to the handler are valid until the next Read. A number beyond
// what 64-bit integers and doubles hold is still handed over: as the nearest
// double for an integer, as OutOfRange with its literal (1e400).
//
// simdjson's on-demand reader walks the text, so every number comes with
// its literal as written (rovena keeps amounts exact from it). A program
// that needs no literals reads simdjson's DOM itself (the kalvor client)
// and comes here only for a number the DOM cannot hold.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tavinor::json {

struct Number {
  enum class Kind : uint8_t {
    Signed,      // whole, fits int64_t (written with or without a minus sign)
    Unsigned,    // whole, above INT64_MAX but fits uint64_t
    Float,       // a fraction or exponent, or a whole number too large for 64 bits
    OutOfRange,  // beyond what a double holds (1e400): only the literal
  };
  Kind kind = Kind::Signed;
  int64_t signed_integer = 0;
  uint64_t unsigned_integer = 0;
  double real = 0;
  bool whole = false;  // written without a fraction or exponent
  std::string_view literal;  // as written
};

// The number a well-formed literal stands for (whole: written without a
// fraction or exponent). Whole numbers that fit 64 bits are exact; any
// other is the double nearest to the literal, read the same whatever the
// program's locale.
Number NumberOf(std::string_view literal, bool whole);

class Handler {
 public:
  virtual ~Handler() = default;
  virtual void BeginObject() = 0;  // then per member: Key, the value
  virtual void BeginArray() = 0;
  virtual void End() = 0;  // closes the innermost object or array
  virtual void Key(std::string_view name) = 0;
  virtual void String(std::string_view text) = 0;
  virtual void NumberValue(const Number& number) = 0;
  virtual void Boolean(bool value) = 0;
  virtual void Null() = 0;
};

class Reader {
 public:
  // Objects and arrays nested deeper than max_depth are refused.
  explicit Reader(std::size_t max_depth = 1024);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // True when text is one JSON value (RFC 8259) and everything in it was
  // handed to handler; false, with part of it handed over, when it is not.
  bool Read(std::string_view text, Handler& handler);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavinor::json
