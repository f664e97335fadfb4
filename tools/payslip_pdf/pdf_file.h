#pragma once
// Writes the payslips as one PDF: a page each, the text in subsets of a
// TrueType face (regular and bold), the logo as an image, and with a user
// password the standard RC4-40 security. Everything a PDF needs of fonts,
// images and encryption comes from the PDF helper library (libscrivel.so).

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/payslip_pdf/payslip.h"

namespace tavinor::payslip_pdf {

struct PdfOptions {
  std::string face = "DejaVu Sans";
  std::filesystem::path logo;         // a Windows bitmap or a JPEG file
  std::optional<std::string> user_password;
  std::optional<std::string> owner_password;
  std::optional<std::array<unsigned char, 16>> file_id;  // default: from the time and the process
};

// Writes `out`; the file appears only complete (written beside it first).
// Throws std::runtime_error saying what failed.
void WritePayslipPdf(const std::vector<Payslip>& payslips, const PdfOptions& options,
                     const std::filesystem::path& out);

}  // namespace tavinor::payslip_pdf
