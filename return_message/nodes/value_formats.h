#pragma once
// The value formats of the loonaangifte message: how integers, amounts, dates,
// time stamps, indicators, single characters and the nine-digit citizen
// service number are written as element text, and read back. Every format is
// fixed and never depends on the machine's locale.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/values/automation_date.h"
#include "platform/values/currency.h"

namespace tavinor::return_message {

// A value that cannot be written in its element's format, or element text that
// is not in the format it is read as. The text says which value and why.
class MessageValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decimal digits, "-" in front when negative, no leading zeros or separators.
std::string FormatInteger(int64_t value);

// Two decimals after a ".", at least one digit before it ("0.00"), rounded to
// whole cents half away from zero, "-" in front when the rounded amount is
// negative. An amount that rounds to zero is "0.00", never "-0.00".
std::string FormatAmount(Currency amount);

// "YYYY-MM-DD" of the calendar day of a date; the time of day is ignored.
// Throws MessageValueError for a date that is not finite or lies outside the
// years 1 to 9999, which this form cannot hold.
std::string FormatDate(Date date);

// "YYYY-MM-DDThh:mm:ss", the time of day rounded to whole milliseconds and
// then cut to seconds. Same range as FormatDate.
std::string FormatTimestamp(Date moment);

// "J" for true, "N" for false.
std::string FormatIndicator(bool value);

// At least nine digits, padded with leading zeros: 12345678 gives "012345678".
std::string FormatNumber9(uint32_t value);

// One UTF-16 character as UTF-8. Throws MessageValueError for the zero
// character and for a lone surrogate, which no XML text can hold.
std::string FormatChar(char16_t value);

// Readers of element text. Each accepts exactly the form its writer produces
// (ParseInteger also leading zeros) and throws MessageValueError otherwise,
// also for the empty text of an element that was never given a value.
int64_t ParseInteger(std::string_view text);
Currency ParseAmount(std::string_view text);
Date ParseDate(std::string_view text);
Date ParseTimestamp(std::string_view text);
bool ParseIndicator(std::string_view text);
uint32_t ParseNumber9(std::string_view text);
char16_t ParseChar(std::string_view text);

// True when the text is well-formed UTF-8 and holds only characters that
// XML 1.0 allows (tab, line feed, carriage return, U+0020..U+D7FF,
// U+E000..U+FFFD, U+10000..U+10FFFF). True for the empty text.
bool IsXmlText(std::string_view text);

}  // namespace tavinor::return_message
