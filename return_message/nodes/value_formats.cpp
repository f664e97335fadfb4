/*
 * Converts message values to and from the fixed text of their elements. Each Format function
 * writes a value, and each Parse function checks the text piece by piece before converting it,
 * throwing MessageValueError with the text quoted on any mismatch. Dates and time stamps go
 * through the automation-date helpers. Amounts are computed on Currency's raw integer, with no
 * floating point. IsXmlText is the shared test for character data.
 */
#include "return_message/nodes/value_formats.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/values/text.h"

namespace tavinor::return_message {
namespace {

// Day numbers of 0001-01-01 and 9999-12-31, the range "YYYY" can hold.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;
constexpr int64_t kMillisecondsPerDay = 86400000;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return !text.empty();
}

void CheckDateRange(Date date) {
  // The bounds are exclusive and one day wider than the first and last day numbers, so every
  // moment inside the first or last day passes. For example, -693593.75 truncates to day -693593,
  // while -693594 is refused. NaN and infinities fail isfinite first.
  if (!std::isfinite(date) || date <= kFirstDay - 1 || date >= kLastDay + 1) {
    throw MessageValueError("datum buiten de jaren 1 tot en met 9999");
  }
}

// Whole digits of a text made of digits only; false on overflow.
bool ReadUnsigned(std::string_view digits, uint64_t& value) {
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size();
}

}  // namespace

std::string FormatInteger(int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string FormatAmount(Currency amount) {
  const int64_t raw = amount.raw();
  // The magnitude in unsigned arithmetic, so that the lowest value negates too.
  const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
  // Dividing by 100 turns raw units into cents, and a remainder of 50 or more rounds up. So raw
  // 150 gives 2 cents, and raw -12345 gives 123 cents, written "-1.23".
  const uint64_t cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
  // The minus is written only when the rounded cents are nonzero, so raw -49 gives "0.00".
  std::string text = raw < 0 && cents != 0 ? "-" : "";
  char buffer[24];
  const auto euros_end = std::to_chars(buffer, buffer + sizeof buffer, cents / 100).ptr;
  text.append(buffer, euros_end);
  text += '.';
  text += static_cast<char>('0' + cents % 100 / 10);
  text += static_cast<char>('0' + cents % 10);
  return text;
}

std::string FormatDate(Date date) {
  CheckDateRange(date);
  return FormatIsoDate(date);
}

std::string FormatTimestamp(Date moment) {
  CheckDateRange(moment);
  // The automation date counts the time of day away from zero before 1899-12-30.
  double day = std::trunc(moment);
  // The fraction is taken as an absolute value because trunc keeps the sign on the day part. Half
  // a day gives 43200000 milliseconds.
  int64_t milliseconds = std::llround(std::fabs(moment - day) * kMillisecondsPerDay);
  if (milliseconds >= kMillisecondsPerDay) {  // rounded up to midnight: the next day
    day += 1;
    milliseconds -= kMillisecondsPerDay;
  }
  const int64_t seconds = milliseconds / 1000;
  const CalendarDate c = DecodeDate(day);
  // Rounding up to midnight can move the last allowed day into year 10000, which CheckDateRange
  // could not see.
  if (c.year > 9999) throw MessageValueError("datum buiten de jaren 1 tot en met 9999");
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return buffer;
}

std::string FormatIndicator(bool value) { return value ? "J" : "N"; }

std::string FormatNumber9(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%09lu", static_cast<unsigned long>(value));
  return buffer;
}

std::string FormatChar(char16_t value) {
  if (value == 0) throw MessageValueError("geen teken (het nulteken)");
  if (value >= 0xD800 && value <= 0xDFFF) throw MessageValueError("half surrogaatpaar");
  std::string text;
  AppendUtf8(text, value);
  if (!IsXmlText(text)) throw MessageValueError("teken dat XML niet toestaat");
  return text;
}

int64_t ParseInteger(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  uint64_t magnitude = 0;
  // The sign is split off first, so AllDigits rejects "+5", " 5", "-" and the empty text. The
  // bound allows one more for a negative value, so the lowest int64_t reads correctly, negated in
  // unsigned arithmetic at the return.
  if (!AllDigits(digits) || !ReadUnsigned(digits, magnitude) ||
      magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0)) {
    throw MessageValueError("geen geheel getal: " + Quoted(text));
  }
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

Currency ParseAmount(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view body = negative ? text.substr(1) : text;
  const size_t point = body.find('.');
  uint64_t euros = 0;
  uint64_t cents = 0;
  // Exactly two digits must follow the point and at least one must precede it, so "1.5", ".50" and
  // "1.500" fail. The euro limit leaves room to add the cents without overflow. "-0.00" reads as
  // zero.
  if (point == std::string_view::npos || body.size() - point != 3 ||
      !AllDigits(body.substr(0, point)) || !AllDigits(body.substr(point + 1)) ||
      !ReadUnsigned(body.substr(0, point), euros) || !ReadUnsigned(body.substr(point + 1), cents) ||
      euros > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() / Currency::kScale - 1)) {
    throw MessageValueError("geen bedrag in de vorm 0.00: " + Quoted(text));
  }
  const int64_t raw =
      static_cast<int64_t>(euros) * Currency::kScale + static_cast<int64_t>(cents) * 100;
  return Currency::FromRaw(negative ? -raw : raw);
}

Date ParseDate(std::string_view text) {
  try {
    return ParseIsoDate(std::string(text));
  } catch (const std::invalid_argument&) {
    throw MessageValueError("geen datum in de vorm JJJJ-MM-DD: " + Quoted(text));
  }
}

Date ParseTimestamp(std::string_view text) {
  const auto fail = [&] {
    return MessageValueError("geen tijdstip in de vorm JJJJ-MM-DDTuu:mm:ss: " + Quoted(text));
  };
  if (text.size() != 19 || text[10] != 'T' || text[13] != ':' || text[16] != ':') throw fail();
  const std::string_view hh = text.substr(11, 2), mm = text.substr(14, 2), ss = text.substr(17, 2);
  if (!AllDigits(hh) || !AllDigits(mm) || !AllDigits(ss)) throw fail();
  const int hour = (hh[0] - '0') * 10 + (hh[1] - '0');
  const int minute = (mm[0] - '0') * 10 + (mm[1] - '0');
  const int second = (ss[0] - '0') * 10 + (ss[1] - '0');
  if (hour > 23 || minute > 59 || second > 59) throw fail();
  Date day;
  try {
    day = ParseIsoDate(std::string(text.substr(0, 10)));
  } catch (const std::invalid_argument&) {
    throw fail();
  }
  const CalendarDate c = DecodeDate(day);
  return EncodeDateTime(c.year, c.month, c.day, hour, minute, second);
}

bool ParseIndicator(std::string_view text) {
  if (text == "J") return true;
  if (text == "N") return false;
  throw MessageValueError("geen indicatie J of N: " + Quoted(text));
}

uint32_t ParseNumber9(std::string_view text) {
  uint64_t value = 0;
  // Texts shorter than nine digits fail, so "12345678" is refused while "012345678" gives
  // 12345678. Longer texts up to the uint32_t maximum pass, matching the ten digits FormatNumber9
  // writes for large values.
  if (text.size() < 9 || !AllDigits(text) || !ReadUnsigned(text, value) ||
      value > std::numeric_limits<uint32_t>::max()) {
    throw MessageValueError("geen nummer van negen cijfers: " + Quoted(text));
  }
  return static_cast<uint32_t>(value);
}

char16_t ParseChar(std::string_view text) {
  char32_t code = 0;
  // IsXmlText runs first, so the text is valid UTF-8 without forbidden characters, which excludes
  // zero and surrogates. It is true for empty text, hence the separate check. The decoded length
  // must cover the whole text, so two characters fail. Code points from U+10000 up fail because
  // they do not fit one char16_t.
  if (IsXmlText(text) && !text.empty() && DecodeUtf8(text, 0, code) == text.size() && code < 0x10000) {
    return static_cast<char16_t>(code);
  }
  throw MessageValueError("geen enkel teken: " + Quoted(text));
}

bool IsXmlText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const size_t length = DecodeUtf8(text, i, code);
    if (length == 0) return false;
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                         (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                         code >= 0x10000;
    if (!allowed) return false;
    i += length;
  }
  return true;
}

}  // namespace tavinor::return_message
