// The progress line of the command line: amounts, rate and time left.

#include "backup/cli/terminal_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>

namespace tavinor::backup::testing {
namespace {

// What the line wrote, drawn by `draw` into a temporary file.
template <typename Draw>
std::string Drawn(Draw draw) {
  std::FILE* file = std::tmpfile();
  draw(file);
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

TEST(backup_TerminalProgress, AmountsRateAndTimeLeft) {
  using namespace std::chrono_literals;
  const std::string bytes = Drawn([](std::FILE* out) {
    TerminalProgress line(out, "Versturen", TerminalProgress::Unit::Bytes);
    line.Update(0, 40'000'000);
    std::this_thread::sleep_for(600ms);
    line.Update(12'300'000, 40'000'000);
  });
  // Too early for a rate at first; then about 20 MB/s and a second or two to go.
  EXPECT_EQ(bytes.substr(0, bytes.find("\033[K") + 3), "\rVersturen: 0 B van 40,0 MB (0%), nog --:--\033[K");
  EXPECT_TRUE(std::regex_search(
      bytes, std::regex("\rVersturen: 12,3 MB van 40,0 MB \\(31%\\), [0-9]+,[0-9] MB/s, nog 0:0[0-9]\033\\[K\n$")))
      << bytes;

  const std::string fraction = Drawn([](std::FILE* out) {
    TerminalProgress line(out, "Backup maken", TerminalProgress::Unit::Fraction);
    line.Update(0, 1000);
    line.Update(10, 1000);  // within a tenth of a second: not drawn
    std::this_thread::sleep_for(600ms);
    line.Update(500, 1000);
    line.Update(1000, 1000);  // the end always shows
    line.End();
    line.End();  // a line is ended once
  });
  EXPECT_EQ(fraction.find("1% van"), std::string::npos) << fraction;
  EXPECT_TRUE(std::regex_search(fraction, std::regex("\rBackup maken: 50% van 100%, [0-9]+,[0-9]%/s, nog 0:0[0-9]")))
      << fraction;
  EXPECT_TRUE(std::regex_search(fraction, std::regex("\rBackup maken: 100% van 100%, [^\n]*, nog 0:00\033\\[K\n$")))
      << fraction;
}

TEST(backup_TerminalProgress, NothingDrawnNothingEnded) {
  EXPECT_EQ(Drawn([](std::FILE* out) {
              TerminalProgress line(out, "Ophalen", TerminalProgress::Unit::Bytes);
              line.Update(0, 0);  // no total known yet
            }),
            "");
}

}  // namespace
}  // namespace tavinor::backup::testing
