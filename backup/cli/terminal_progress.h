#pragma once
// One line of progress on a terminal, redrawn in place: how much is done of
// the total, the rate and the time left ("Versturen: 12,3 MB van 40,0 MB
// (31%), 2,1 MB/s, nog 0:13"). Meant for standard error when it is a
// terminal; on a pipe or file the caller does not make one.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/progress/progress.h"

namespace tavinor::backup {

class TerminalProgress {
 public:
  // What `done` and `total` count: bytes, or an amount without unit that is
  // shown as a percentage.
  enum class Unit { Bytes, Fraction };

  TerminalProgress(std::FILE* out, std::string label, Unit unit) : line_(out), label_(std::move(label)), unit_(unit) {}
  ~TerminalProgress() { End(); }
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Update(uint64_t done, uint64_t total) {
    if (total == 0) return;
    const auto now = Clock::now();
    if (!started_ || done < last_done_) {  // a new phase starts the clock again
      started_ = true;
      start_ = now;
      start_done_ = done;
    }
    last_done_ = done;
    // The last one always shows.
    if (done < total && !line_.Due()) return;
    line_.Show(Line(done, total, now - start_));
  }

  // Ends the line (when one was drawn), so that messages start on their own.
  void End() {
    if (!line_.drawn()) return;
    line_.End();
    started_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;

  std::string Line(uint64_t done, uint64_t total, Clock::duration elapsed) const {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double percent = 100.0 * static_cast<double>(done) / static_cast<double>(total);
    std::string line = label_ + ": ";
    if (unit_ == Unit::Bytes) {
      line += Amount(static_cast<double>(done)) + " van " + Amount(static_cast<double>(total)) + " (" +
              Decimal(percent, 0) + "%)";
    } else {
      line += Decimal(percent, 0) + "% van 100%";
    }
    // The rate over the time so far; too early to tell in the first half second.
    const double moved = static_cast<double>(done - std::min(done, start_done_));
    if (seconds < 0.5 || moved <= 0) return line + ", nog --:--";
    const double rate = moved / seconds;
    line += ", " + (unit_ == Unit::Bytes ? Amount(rate) : Decimal(100.0 * rate / static_cast<double>(total), 1) + "%") +
            "/s";
    const auto left = static_cast<uint64_t>(static_cast<double>(total - std::min(done, total)) / rate + 0.5);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%llu:%02llu", static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
    return line + ", nog " + clock;
  }

  // "1,5 MB": a decimal comma, as the program's other Dutch texts.
  static std::string Amount(double bytes) {
    const char* units[] = {"B", "kB", "MB", "GB", "TB"};
    int unit = 0;
    while (bytes >= 1000.0 && unit < 4) {
      bytes /= 1000.0;
      ++unit;
    }
    return Decimal(bytes, unit == 0 ? 0 : 1) + " " + units[unit];
  }
  static std::string Decimal(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    if (const auto point = result.find('.'); point != std::string::npos) result[point] = ',';
    return result;
  }

  progress::TerminalLine line_;
  std::string label_;
  Unit unit_;
  bool started_ = false;
  Clock::time_point start_{};
  uint64_t start_done_ = 0, last_done_ = 0;
};

}  // namespace tavinor::backup
