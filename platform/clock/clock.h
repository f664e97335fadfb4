#pragma once
// The one source of "now" for the whole system, so that tests can fix it and
// time stamps, ids and file names repeat.

#include <chrono>
#include <optional>

namespace tavinor::clock {

using TimePoint = std::chrono::system_clock::time_point;

// The current time, or the fixed time a test has set.
TimePoint Now();

// Local calendar time of a point, as broken down by the C library.
struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};
LocalTime ToLocal(TimePoint point);
LocalTime NowLocal();

// Fixes Now() until the returned guard goes out of scope.
class FixedNow {
 public:
  explicit FixedNow(TimePoint point);
  ~FixedNow();
  FixedNow(const FixedNow&) = delete;
  FixedNow& operator=(const FixedNow&) = delete;

 private:
  std::optional<TimePoint> previous_;
};

}  // namespace tavinor::clock
