#pragma once
// A JSON text written again in another layout (an indented copy of a
// compact line, for people to read).

#include <string_view>

#include "platform/json/writer.h"

namespace tavinor::json {

// Writes the document of text with out, in out's layout and form: whole
// numbers as written, any other number as a double. False, with part of it
// written, when text is not one JSON value or holds a number beyond a double.
bool Relayout(std::string_view text, JsonWriter& out);

}  // namespace tavinor::json
