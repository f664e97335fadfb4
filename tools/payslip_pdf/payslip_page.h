#pragma once
// Lays a payslip out on an A4 page: the PDF content stream, and which
// characters of the regular and the bold font it uses (for the subsets).

#include <array>
#include <string>

#include "tools/payslip_pdf/payslip.h"
#include "tools/payslip_pdf/text_measure.h"

namespace tavinor::payslip_pdf {

inline constexpr double kPageWidth = 595;   // A4 in points
inline constexpr double kPageHeight = 842;

// used[c] is '!' for every byte c shown in that font, ' ' otherwise (the
// form the PDF helper library's subsetting reads).
struct UsedCharacters {
  UsedCharacters() { regular.fill(' '); bold.fill(' '); regular[256] = bold[256] = '\0'; }
  std::array<char, 257> regular;
  std::array<char, 257> bold;
};

struct LogoSize {
  int width = 0;  // pixels
  int height = 0;
};

// Font resources /F1 (regular) and /F2 (bold), image resource /Logo.
std::string PageContent(const Payslip& slip, const TextMeasure& measure, LogoSize logo, UsedCharacters& used);

}  // namespace tavinor::payslip_pdf
