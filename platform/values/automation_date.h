#pragma once
// The automation date: a double counting days since 30 December 1899, the
// time of day as the fraction.

#include <string>
#include <string_view>

namespace tavinor {

using Date = double;

struct CalendarDate {
  int year;
  int month;  // 1..12
  int day;    // 1..31
  bool operator==(const CalendarDate&) const = default;
};

// Days since 30 December 1899 of a calendar day (no range check beyond the
// proleptic Gregorian calendar). Throws std::invalid_argument for a day that
// does not exist.
Date EncodeDate(int year, int month, int day);
Date EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                    int millisecond = 0);
bool IsValidDate(int year, int month, int day);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The calendar day of a date; the time of day is ignored. Throws
// std::invalid_argument for NaN or a date outside the years 1 to 9999.
CalendarDate DecodeDate(Date date);
int YearOf(Date date);
int MonthOf(Date date);
int DayOf(Date date);

// Today (local time, from the system clock source), without time of day.
Date Today();
// Now, with time of day.
Date NowAsDate();

// "YYYY-MM-DD".
std::string FormatIsoDate(Date date);
// Parses "YYYY-MM-DD" (digits only) of a day that exists; throws
// std::invalid_argument otherwise.
Date ParseIsoDate(const std::string& text);
// The same without throwing: false for anything else, date untouched.
bool ParseIsoDate(std::string_view text, Date& date);

}  // namespace tavinor
