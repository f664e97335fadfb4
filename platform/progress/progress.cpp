/*
 * ProgressLine keeps a count of work done and, only when standard error is a terminal and quiet is
 * off, redraws a status line through TerminalLine, at most every 100 ms as Due() decides. Text
 * turns the count, the optional total and the seconds since construction into the line, with a
 * rate and a time left. Callers use Clear before writing other output to the same terminal, and
 * Finish once at the end; the destructor clears a line that was never finished.
 */
#include "platform/progress/progress.h"

#include <unistd.h>

#include <cinttypes>

namespace tavinor::progress {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

// Rounds to the nearest whole second, then shows h:mm:ss from an hour up, else m:ss: 3725.4 gives
// 3725, shown as "1:02:05"; 125 gives "2:05".
std::string Duration(double seconds) {
  const auto whole = static_cast<uint64_t>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64, whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

bool TerminalLine::Due() const {
  return !drawn_ || std::chrono::steady_clock::now() - last_draw_ >= kRedrawEvery;
}

void TerminalLine::Show(const std::string& text) {
  last_draw_ = std::chrono::steady_clock::now();
  // "\r" returns to the start of the line and "\x1b[K" erases what an older, longer text left
  // after the new one.
  std::fprintf(out_, "\r%s\x1b[K", text.c_str());
  // Flushed so that the line shows at once, whatever buffering out_ has.
  std::fflush(out_);
  drawn_ = true;
}

void TerminalLine::Clear() {
  if (!drawn_) return;
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  drawn_ = false;
}

void TerminalLine::End() {
  if (!drawn_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  drawn_ = false;
}

ProgressLine::ProgressLine(std::string unit, std::optional<uint64_t> total, bool quiet, std::FILE* terminal)
    : unit_(std::move(unit)),
      total_(total),
      line_(terminal),
      shown_(!quiet && isatty(fileno(terminal)) != 0),
      start_(std::chrono::steady_clock::now()) {}

// Clear does nothing when the line is not shown.
ProgressLine::~ProgressLine() {
  if (!finished_) Clear();
}

std::string ProgressLine::Text(const std::string& unit, uint64_t done, std::optional<uint64_t> total,
                               double seconds) {
  std::string text = std::to_string(done);
  if (total) text += "/" + std::to_string(*total);
  text += " " + unit;
  // Both must be above zero: no time has passed to divide by, or a rate of zero would make the
  // time left infinite.
  if (seconds > 0 && done > 0) {
    const double rate = static_cast<double>(done) / seconds;
    char shown[32];
    // Example: 1200 done in 1.4118 s gives a rate of 850, shown as "850/s"; a rate of 2.35 shows
    // as "2.4/s".
    std::snprintf(shown, sizeof shown, rate >= 10 ? "%.0f" : "%.1f", rate);
    text += "  " + std::string(shown) + "/s";
    // Skipped once done passes total, since the unsigned subtraction would wrap. With a total of
    // 10000 and the numbers above, 8800 / 850 = 10.35 s shows as "0:10 left".
    if (total && *total >= done) text += "  " + Duration(static_cast<double>(*total - done) / rate) + " left";
  }
  return text;
}

void ProgressLine::Draw() {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  line_.Show(Text(unit_, done_, total_, seconds));
}

void ProgressLine::Advance(uint64_t by) {
  // The count grows even when nothing is shown.
  done_ += by;
  if (shown_ && line_.Due()) Draw();
}

void ProgressLine::Clear() {
  if (shown_) line_.Clear();
}

void ProgressLine::Finish() {
  if (!shown_ || finished_) return;
  // Set before drawing, so a second Finish draws nothing more.
  finished_ = true;
  Draw();
  line_.End();
}

}  // namespace tavinor::progress
