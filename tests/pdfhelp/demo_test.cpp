// The C host writes PDFs that qpdf, pdftotext, pdftoppm and pdfimages accept,
// plain and encrypted with user and owner passwords.

#include <gtest/gtest.h>

#include "tests/pdfhelp/test_support.h"

namespace tavinor::pdfhelp::testing {
namespace {

// Every demo test needs all four tools, so each one skips as a whole when any of them is absent
// rather than running part of its checks.
bool HavePoppler() {
  return HaveTool("qpdf") && HaveTool("pdftotext") &&
         HaveTool("pdftoppm") && HaveTool("pdfimages");
}

// Runs a shell command only for its exit status; the caller compares it with 0 or expects a
// non-zero status for a refusal.
int Status(const std::string& command) {
  int status = 0;
  // Both output streams are thrown away, so the only thing a check sees is the status that
  // RunCommand stores.
  RunCommand(command + " >/dev/null 2>&1", &status);
  return status;
}

// Runs the demo host with the test photo, any extra options and payslip.pdf inside dir as the last
// argument. It returns that path even when the run fails, so later checks fail as well, with the
// merged output attached to the first failure.
std::string Demo(TempDir& dir, const std::string& options) {
  const std::string pdf = dir.Path("payslip.pdf");
  int status = 0;
  // The output path must come last, after the options; standard error is folded into output so
  // that a failing status prints the host's own message.
  const std::string output = RunCommand(std::string(PDFHELP_DEMO) + " --jpeg " +
                                            Quote(DataPath("photo.jpg")) + " " + options + " " +
                                            Quote(pdf) + " 2>&1",
                                        &status);
  EXPECT_EQ(status, 0) << output;
  return pdf;
}

TEST(Demo, PlainPdfIsAcceptedByEveryReader) {
  if (!HavePoppler()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
  TempDir dir;
  const std::string pdf = Demo(dir, "");
  EXPECT_EQ(Status("qpdf --check " + Quote(pdf)), 0);
  const std::string text = RunCommand("pdftotext -layout " + Quote(pdf) + " -");
  EXPECT_NE(text.find("Loonstrook december 2012"), std::string::npos) << text;
  // pdftotext writes UTF-8, so the sign is searched for in its UTF-8 form even though the PDF
  // stores it in a single-byte encoding.
  EXPECT_NE(text.find("\xE2\x82\xAC 2.437,55"), std::string::npos) << "the euro sign of Windows-1252";
  EXPECT_NE(text.find("breedte van de kolom"), std::string::npos) << text;
  EXPECT_EQ(Status("pdftoppm -r 30 -png " + Quote(pdf) + " " + Quote(dir.Path("page"))), 0);
  EXPECT_EQ(Status("pdfimages -j " + Quote(pdf) + " " + Quote(dir.Path("img"))), 0);
  // pdfimages -j writes a JPEG-compressed image unchanged and numbers images from 000, so this
  // compares the second image byte for byte with the source file.
  EXPECT_EQ(ReadFile(dir.Path("img-001.jpg")), ReadFile(DataPath("photo.jpg")));
}

TEST(Demo, EncryptedPdfOpensWithEitherPasswordOnly) {
  if (!HavePoppler()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
  TempDir dir;
  // The fixed document ID keeps the key derivation the same on every run.
  const std::string pdf = Demo(dir, "--user lezen --owner beheer --id 00112233445566778899aabbccddeeff");
  // A non-empty user password means that qpdf cannot open the file without a password.
  EXPECT_NE(Status("qpdf --check " + Quote(pdf)), 0) << "no password, no access";
  EXPECT_EQ(Status("qpdf --password=lezen --check " + Quote(pdf)), 0);
  EXPECT_EQ(Status("qpdf --password=beheer --check " + Quote(pdf)), 0);
  // A password that is neither the user password nor the owner password must be refused.
  EXPECT_NE(Status("qpdf --password=fout --check " + Quote(pdf)), 0);
  const std::string encryption = RunCommand("qpdf --password=beheer --show-encryption " + Quote(pdf));
  // Revision 2 is the 40-bit RC4 revision of the standard security handler.
  EXPECT_NE(encryption.find("R = 2"), std::string::npos) << encryption;
  EXPECT_NE(encryption.find("Supplied password is owner password"), std::string::npos) << encryption;
  const std::string text = RunCommand("pdftotext -upw lezen " + Quote(pdf) + " -");
  EXPECT_NE(text.find("Nettoloon"), std::string::npos) << text;
  EXPECT_EQ(Status("pdftoppm -upw lezen -r 30 -png " + Quote(pdf) + " " + Quote(dir.Path("page"))), 0);
  // The streams and strings are really encrypted.
  const auto bytes = ReadFile(pdf);
  // If the content streams were stored in clear, the word would appear in the raw file.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("Nettoloon"), std::string::npos);
  // qpdf decrypts every stream, including the font and the images.
  EXPECT_EQ(Status("qpdf --password=lezen --decrypt " + Quote(pdf) + " " + Quote(dir.Path("plain.pdf"))), 0);
  // pdfimages reads the decrypted copy, so a match with the photo shows that the image stream was
  // encrypted and decrypted with the right object key.
  EXPECT_EQ(Status("pdfimages -j " + Quote(dir.Path("plain.pdf")) + " " + Quote(dir.Path("img"))), 0);
  EXPECT_EQ(ReadFile(dir.Path("img-001.jpg")), ReadFile(DataPath("photo.jpg")));
}

TEST(Demo, TextFromTheTerminalIsUtf8) {
  if (!HavePoppler()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
  TempDir dir;
  // --text takes UTF-8 from the command line; the text has to come back from pdftotext unchanged
  // after passing through the PDF's single-byte encoding.
  const std::string pdf = Demo(dir, "--text " + Quote("Loon \xE2\x82\xAC Zo\xC3\xAB"));
  const std::string text = RunCommand("pdftotext " + Quote(pdf) + " -");
  EXPECT_NE(text.find("Loon \xE2\x82\xAC Zo\xC3\xAB"), std::string::npos) << text;

  // Text Windows-1252 cannot hold, bytes that are not UTF-8 and a face that
  // is not installed are refused, and no PDF is written.
  const struct {
    const char* name;
    std::string options;
    std::string message;
  } refused[] = {
      {"a snowman", "--text " + Quote("sneeuwpop \xE2\x98\x83"), "--text holds a character"},
      {"Windows-1252 bytes", "--text " + Quote("Zo\xEB"), "--text holds a character"},
      {"a face that is not installed", "--face " + Quote("No Such Face"), "No Such Face cannot be realised"},
  };
  // Each refused case must exit with status 1, print its message and leave no file behind, not
  // even a partial one.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    int status = 0;
    const std::string output = RunCommand(std::string(PDFHELP_DEMO) + " " + c.options + " " +
                                              Quote(dir.Path("refused.pdf")) + " 2>&1",
                                          &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_FALSE(FileExists(dir.Path("refused.pdf")));
  }
}

TEST(Demo, EncryptedWithOwnerPasswordOnly) {
  if (!HavePoppler()) GTEST_SKIP() << "qpdf or poppler-utils are not installed";
  TempDir dir;
  const std::string pdf = Demo(dir, "--owner beheer");
  // With only an owner password, the user password is empty, so readers open the file without
  // being asked for anything.
  EXPECT_EQ(Status("qpdf --check " + Quote(pdf)), 0) << "an empty user password opens it";
  EXPECT_NE(RunCommand("pdftotext " + Quote(pdf) + " -").find("Loonheffing"), std::string::npos);
}

}  // namespace
}  // namespace tavinor::pdfhelp::testing
