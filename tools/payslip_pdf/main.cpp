// payslip_pdf: writes payslips as a PDF, a page per employee, from kalvor's
// results, through the PDF helper library libscrivel.so.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/command_line/command_line.h"
#include "platform/resources/resource_file.h"
#include "tools/payslip_pdf/pdf_file.h"

namespace {

// This is the app's description. The document shape it describes (employer, period, payslips with
// employee and result) is what ReadPayslips checks.
constexpr const char* kDescription = R"(payslip_pdf: writes payslips as a PDF, a page per employee: employer, employee, period, the
wage components, gross pay, wage tax, net pay and employer cost in euros. The
figures are kalvor's results ("kalvor calc"); the text is set in a subset of a
TrueType font and broken to the page by libscrivel.so, the logo is an image.
With --user the file is encrypted (RC4, 40 bits) and opens with that password.

The document, UTF-8 JSON (read from standard input when DOCUMENT is -):
  {"employer": {"name": "Bakkerij De Korenschoof", "lines": ["Loonheffingennummer 123456789L01"]},
   "period": "februari 2011",
   "payslips": [{"employee": {"name": "J.P. Jansen", "lines": ["Personeelsnummer 1"]},
                 "result": {one result line of kalvor calc --jsonl}}]}
A payslip may carry its own "period".)";

// Looked up with ResourceFile when neither --logo nor --no-logo is given.
constexpr const char* kLogoFile = "payslip-logo.bmp";

// Reads until the stream ends. The final short read fails, but gcount still reports its bytes,
// which are appended.
std::string ReadAll(std::istream& in) {
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) text.append(buffer, static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavinor::payslip_pdf;
  CLI::App app(kDescription, "payslip_pdf");
  tavinor::command_line::Prepare(app);
  std::string input, output, logo, id_hex;
  std::string user, owner;
  PdfOptions options;
  // Both positionals are required, so the parser rejects a call that lacks either of them.
  app.add_option("DOCUMENT", input, "the payslips (JSON), or - for standard input")->required();
  app.add_option("OUTPUT", output, "the PDF file to write")->required();
  app.add_option("--user", user, "encrypt; the password that opens the file");
  app.add_option("--owner", owner, "encrypt; the password for full rights (default: none opens them)");
  app.add_option("--logo", logo, "the logo, a Windows bitmap or a JPEG file (default: the shipped logo)");
  bool no_logo = false;
  app.add_flag("--no-logo", no_logo, "no logo");
  app.add_option("--face", options.face, "the font face")->capture_default_str();
  app.add_option("--id", id_hex, "the file identifier, 32 hexadecimal digits (default: new)");
  if (const std::optional<int> status = tavinor::command_line::Parse(app, argc, argv)) return *status;

  // An empty value counts as not given, so an empty password cannot be set.
  if (!user.empty()) options.user_password = user;
  if (!owner.empty()) options.owner_password = owner;
  if (!no_logo) {
    // An explicit --logo path takes precedence over the shipped resource. With --no-logo,
    // options.logo stays unset.
    options.logo = logo.empty() ? tavinor::resources::ResourceFile(kLogoFile) : std::filesystem::path(logo);
  }
  if (!id_hex.empty()) {
    std::array<unsigned char, 16> id{};
    // Each of the 16 bytes comes from two hexadecimal digits at offset 2*i, so "0a" at the start
    // sets id[0] to 10. A length other than 32 or a failed scan is a usage error.
    bool valid = id_hex.size() == 32;
    for (size_t i = 0; valid && i < 16; ++i) {
      unsigned byte = 0;
      valid = std::sscanf(id_hex.c_str() + 2 * i, "%2x", &byte) == 1;
      id[i] = static_cast<unsigned char>(byte);
    }
    if (!valid) return tavinor::command_line::UsageError("payslip_pdf", "--id needs 32 hexadecimal digits");
    options.file_id = id;
  }

  std::string document;
  if (input == "-") {
    document = ReadAll(std::cin);
  } else {
    std::ifstream file(input, std::ios::binary);
    // An unreadable file or a document that is not JSON exits with 2. Any other problem in the
    // content, or a PDF that cannot be written, exits with 1.
    if (!file) {
      std::cerr << "payslip_pdf: cannot read " << input << "\n";
      return 2;
    }
    document = ReadAll(file);
  }
  std::vector<Payslip> payslips;
  try {
    payslips = ReadPayslips(document);
  } catch (const NotJson& error) {
    std::cerr << "payslip_pdf: " << input << " is not JSON: " << error.what() << "\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "payslip_pdf: " << error.what() << "\n";
    return 1;
  }
  try {
    // Reached only after every payslip was read, so a bad payslip anywhere means no PDF is
    // written.
    WritePayslipPdf(payslips, options, output);
  } catch (const std::exception& error) {
    std::cerr << "payslip_pdf: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
