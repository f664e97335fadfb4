/*
 * Now returns a process-wide optional time point when one is set, and the system clock otherwise.
 * FixedNow sets that point and restores the earlier value on destruction, so nested guards unwind
 * in reverse order.
 */
#include "platform/clock/clock.h"

#include <ctime>

namespace tavinor::clock {
namespace {

std::optional<TimePoint>& Fixed() {
  static std::optional<TimePoint> fixed;
  return fixed;
}

}  // namespace

TimePoint Now() { return Fixed() ? *Fixed() : std::chrono::system_clock::now(); }

LocalTime ToLocal(TimePoint point) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(point);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      point.time_since_epoch()) % 1000;
  // For a point before the epoch the remainder is negative: -250 ms becomes (-250 + 1000) % 1000 =
  // 750.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min,         tm.tm_sec,     static_cast<int>((ms.count() + 1000) % 1000)};
}

LocalTime NowLocal() { return ToLocal(Now()); }

FixedNow::FixedNow(TimePoint point) : previous_(Fixed()) { Fixed() = point; }
FixedNow::~FixedNow() { Fixed() = previous_; }

}  // namespace tavinor::clock
