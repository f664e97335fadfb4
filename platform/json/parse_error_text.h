#pragma once
// Why a text is not a JSON document, in the words the kalvor client and the
// payslip tool have always given, which scripts may match on:
//   "parse error at line 1, column 4: syntax error while parsing value -
//    invalid literal; last read: 'tru'"
//   "number overflow parsing '1e400'"
//
// The text is read a token at a time, and the wording depends on how far
// each token was read: the column counts the read that met the end of the
// input, 'last read' is everything read since the last string or number
// began (control bytes as <U+001F>), and a fault inside a token is named by
// what the token expected. The locator of error_locator.h walks characters
// and names the place a fault starts, so the two cannot share a walk.
//
// Read this way a NUL byte ends the text, one UTF-8 byte order mark in
// front is skipped, and nesting has no limit.

#include <optional>
#include <string>
#include <string_view>

namespace tavinor::json {

struct ParseErrorText {
  enum class Kind { Syntax, NumberOverflow };
  Kind kind = Kind::Syntax;
  std::string message;
  // The message after the tag these programs have always put in front of
  // a full error text: "[json.exception.parse_error.101] parse error at ...".
  std::string Tagged() const;
};

// The first fault of text, or nothing when read this way it is JSON.
std::optional<ParseErrorText> FindParseError(std::string_view text);

}  // namespace tavinor::json
