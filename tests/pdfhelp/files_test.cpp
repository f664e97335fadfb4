// Base64 files: groups, padding, line breaks, and files that cannot be opened.

#include <gtest/gtest.h>

#include <random>

#include "pdfhelp/scrivel.h"
#include "tests/pdfhelp/test_support.h"

namespace tavinor::pdfhelp::testing {
namespace {

// Encodes input through files in a temporary directory, expects base64 to return 0 and returns the
// output file as text.
std::string Base64Of(const Bytes& input) {
  TempDir dir;
  WriteFile(dir.Path("in"), input);
  EXPECT_EQ(base64(dir.Path("in").c_str(), dir.Path("out").c_str()), 0);
  const Bytes out = ReadFile(dir.Path("out"));
  return std::string(out.begin(), out.end());
}

TEST(Base64, GroupsPaddingAndLines) {
  // Even empty input produces one line end.
  EXPECT_EQ(Base64Of({}), "\r\n");
  EXPECT_EQ(Base64Of({'M', 'a', 'n'}), "TWFu\r\n");
  EXPECT_EQ(Base64Of({'M', 'a', 'n', 'y'}), "TWFueQ==\r\n");
  EXPECT_EQ(Base64Of({'M', 'a'}), "TWE=\r\n");
  // 54 bytes fill one line exactly; one more byte starts a second line.
  const std::string full = Base64Of(Bytes(54, 0));
  EXPECT_EQ(full, std::string(72, 'A') + "\r\n");
  // The 55th byte is encoded as two characters plus two padding signs on a new line.
  EXPECT_EQ(Base64Of(Bytes(55, 0)), std::string(72, 'A') + "\r\nAA==\r\n");
}

TEST(Base64, MatchesCoreutilsModuloLineBreaks) {
  if (!HaveTool("base64")) GTEST_SKIP() << "coreutils base64 is not installed";
  TempDir dir;
  // 200001 is not a multiple of 3, so the output ends in padding; the fixed seed makes the input
  // the same on every run.
  Bytes input(200001);
  std::mt19937 random(7);
  for (auto& b : input) b = static_cast<uint8_t>(random());
  WriteFile(dir.Path("in"), input);
  ASSERT_EQ(base64(dir.Path("in").c_str(), dir.Path("out").c_str()), 0);
  const Bytes out = ReadFile(dir.Path("out"));
  std::string text(out.begin(), out.end());
  // Every line but the last holds 72 characters and ends in CR LF.
  size_t start = 0;
  std::string joined;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    // Only the last line has its line end at the very end of the text, and only that line may be
    // shorter than 72 characters.
    if (end + 2 < text.size()) {
      EXPECT_EQ(end - start, 72u);
    }
    joined += text.substr(start, end - start);
    start = end + 2;
  }
  // With -w 0, coreutils prints one unbroken line, so the joined lines have to match it exactly.
  EXPECT_EQ(joined, RunCommand("base64 -w 0 " + Quote(dir.Path("in"))));
}

TEST(Base64, UnopenableFilesAreReportedOnStandardError) {
  TempDir dir;
  WriteFile(dir.Path("in"), std::string("abc"));
  const struct {
    std::string in, out, message;
  } cases[] = {
      {dir.Path("missing"), dir.Path("out1"), "Cannot open input file " + dir.Path("missing") + "\n"},
      {dir.Path("in"), dir.Path("no/such/out"), "Cannot open output file " + dir.Path("no/such/out") + "\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // base64 returns 0 even when a file cannot be opened; the failure shows only on standard
    // error, and no output file is created.
    EXPECT_EQ(base64(c.in.c_str(), c.out.c_str()), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    EXPECT_FALSE(FileExists(c.out));
  }
}

}  // namespace
}  // namespace tavinor::pdfhelp::testing
