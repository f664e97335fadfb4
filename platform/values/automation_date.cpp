/*
 * Converts between calendar days and automation dates, which are doubles counting days from 30
 * December 1899 with the time of day as the fraction. Encoding checks the day, counts days from
 * 1970 with DaysFromCivil and shifts by kEpochOffset. Decoding checks the range, truncates the
 * fraction and shifts back through CivilFromDays. The ISO text forms, the year, month and day
 * accessors and the clock readers each build on one of these two paths.
 */
#include "platform/values/automation_date.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/clock/clock.h"

namespace tavinor {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls last and January and February belong to
  // the year before. For 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097+135080-719468 = 0.
  y -= m <= 2;
  // Floor division by 400 for negative years, since / truncates toward zero.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

CalendarDate CivilFromDays(long long z) {
  z += 719468;
  // The same floor division, by days per 400-year era, for days before year 0.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // This is the inverse on the same March-based year: mp 0 is March, so mp 10 and 11 are January
  // and February, which belong to the next calendar year, hence y + (m <= 2).
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return CalendarDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// 1899-12-30 counted from 1970-01-01.
constexpr long long kEpochOffset = -25569;

}  // namespace

// 1900 is not a leap year; 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

Date EncodeDate(int year, int month, int day) {
  // EncodeDate(1899, 12, 30) gives 0 and EncodeDate(1970, 1, 1) gives 25569.
  if (!IsValidDate(year, month, day)) throw std::invalid_argument("invalid date");
  return static_cast<Date>(DaysFromCivil(year, static_cast<unsigned>(month),
                                         static_cast<unsigned>(day)) - kEpochOffset);
}

Date EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                    int millisecond) {
  // Noon is 43200000 ms, which over 86400000 gives 0.5.
  const double fraction =
      (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / 86400000.0;
  // The day before the epoch at noon is date -1 with fraction 0.5, so the result is -1.5.
  const Date date = EncodeDate(year, month, day);
  // Before the epoch the fraction counts away from zero, as automation dates do.
  return date < 0 ? date - fraction : date + fraction;
}

CalendarDate DecodeDate(Date date) {
  // The calendar here runs from 1 January 1 to 31 December 9999, as EncodeDate
  // does; anything else (NaN, infinities, absurd numbers from a client) is an
  // error, not a guess.
  if (!(date > -693594.0 && date < 2958466.0)) {
    throw std::invalid_argument("date outside the years 1 to 9999");
  }
  // The code uses trunc, not floor, because fractions before the epoch count away from zero: -1.5
  // truncates to -1, its own day, where floor would give the day before.
  const double whole = std::trunc(date);
  return CivilFromDays(static_cast<long long>(whole) + kEpochOffset);
}

int YearOf(Date date) { return DecodeDate(date).year; }
int MonthOf(Date date) { return DecodeDate(date).month; }
int DayOf(Date date) { return DecodeDate(date).day; }

Date Today() {
  // EncodeDate throws if the local clock yields a day outside the years 1 to 9999.
  const clock::LocalTime t = clock::NowLocal();
  return EncodeDate(t.year, t.month, t.day);
}

Date NowAsDate() {
  const clock::LocalTime t = clock::NowLocal();
  return EncodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

std::string FormatIsoDate(Date date) {
  const CalendarDate c = DecodeDate(date);
  // Sixteen bytes hold the ten characters and the terminator, since DecodeDate keeps the year
  // within 1 to 9999.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buffer;
}

bool ParseIsoDate(std::string_view text, Date& date) {
  // Length and dash positions are checked first, so every index below stays inside the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};  // year, month, day
  const size_t starts[3] = {0, 5, 8};
  const size_t lengths[3] = {4, 2, 2};
  for (size_t p = 0; p < 3; ++p) {
    for (size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      parts[p] = parts[p] * 10 + (text[i] - '0');
    }
  }
  // Checking validity before EncodeDate means it never throws here; a year 0 or 29 February of a
  // common year returns false and leaves date untouched.
  if (!IsValidDate(parts[0], parts[1], parts[2])) return false;
  date = EncodeDate(parts[0], parts[1], parts[2]);
  return true;
}

Date ParseIsoDate(const std::string& text) {
  Date date = 0;
  // This wraps the non-throwing form, and the exception message carries the rejected text.
  if (!ParseIsoDate(std::string_view(text), date)) {
    throw std::invalid_argument("not a date of the form YYYY-MM-DD: " + text);
  }
  return date;
}

}  // namespace tavinor
