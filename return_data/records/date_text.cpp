/*
 * Turns a date's day, month and year into zero-padded text with a chosen separator.
 */
#include "return_data/records/date_text.h"

#include <cstdio>

namespace tavinor::return_data {

std::string FormatDayMonthYear(Date date, std::string_view separator) {
  const CalendarDate c = DecodeDate(date);
  char day[8], month[8], year[16];
  // %02d and %04d pad to at least two and four digits: day 5 becomes "05" and year 987 becomes
  // "0987".
  std::snprintf(day, sizeof day, "%02d", c.day);
  std::snprintf(month, sizeof month, "%02d", c.month);
  std::snprintf(year, sizeof year, "%04d", c.year);
  std::string text = day;
  text += separator;
  text += month;
  text += separator;
  text += year;
  return text;
}

}  // namespace tavinor::return_data
