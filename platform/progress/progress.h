#pragma once
// A progress line for long work: "1200/10000 cases  850/s  0:10 left" on
// standard error, redrawn in place at most ten times a second. It shows only
// when standard error is a terminal and the user did not ask for quiet, so
// a pipe or a log file gets exactly what it got without it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace tavinor::progress {

// One line of a terminal redrawn in place ("\r", the text, the rest of the old
// line erased), for every progress line of the programs. Redrawing more than
// ten times a second only costs: Due() says when the next drawing is worth it.
class TerminalLine {
 public:
  explicit TerminalLine(std::FILE* out) : out_(out) {}

  bool drawn() const { return drawn_; }
  // True when nothing is drawn yet or the last drawing is a tenth of a second old.
  bool Due() const;
  // Draws the text now.
  void Show(const std::string& text);
  // Erases the drawn line (before other output goes to the same terminal).
  void Clear();
  // Ends a drawn line with a newline; does nothing when none is drawn.
  void End();

 private:
  std::FILE* out_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_draw_;
};

class ProgressLine {
 public:
  // `unit` names what is counted ("cases"); total when known beforehand.
  ProgressLine(std::string unit, std::optional<uint64_t> total, bool quiet, std::FILE* terminal = stderr);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool shown() const { return shown_; }
  // Counts one more done; redraws when the last drawing is old enough.
  void Advance(uint64_t by = 1);
  // Takes the line away (before other output goes to the same terminal);
  // the next Advance draws it again.
  void Clear();
  // Draws the final count and ends the line.
  void Finish();

  // The text of the line, for a count after so many seconds.
  static std::string Text(const std::string& unit, uint64_t done, std::optional<uint64_t> total, double seconds);

 private:
  void Draw();

  std::string unit_;
  std::optional<uint64_t> total_;
  TerminalLine line_;
  bool shown_ = false;
  bool finished_ = false;
  uint64_t done_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace tavinor::progress
