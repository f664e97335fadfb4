#pragma once
// Finds where and why a text is not a JSON document, for a message such as
// "line 2, column 5: expected ','". The reader (reader.h) only says whether a
// text is JSON; a program that names the place of a fault walks the refused
// text again with this. Columns count bytes, from 1.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavinor::json {

struct LocatorRules {
  std::size_t max_depth = 64;          // objects and arrays nested deeper are a fault
  bool refuse_repeated_members = true;  // an object may not name a member twice
};

// "line L, column C: reason" for the first fault in text, or nothing when
// the text is a JSON document that keeps the rules.
std::optional<std::string> LocateError(std::string_view text, const LocatorRules& rules = {});

}  // namespace tavinor::json
