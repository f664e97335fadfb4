/*
 * Wraps the library's ww measuring call. Run fills a result vector, and Break, Width and
 * LineHeight read line counts, character ranges and widths from it. Values in thousandths of an
 * inch are converted to points, so 1000 becomes 72.
 */
#include "tools/payslip_pdf/text_measure.h"

#include <algorithm>
#include <stdexcept>

#include "pdfhelp/scrivel.h"

namespace tavinor::payslip_pdf {
namespace {

constexpr double kPointsPerThousandthInch = 72.0 / 1000.0;
constexpr int kWidestLine = 32000;  // thousandths of an inch: ww takes a signed 16-bit width

struct Measured {
  std::vector<int> values;
  int lines = 0;
};

Measured Run(const std::string& text, const std::string& face, int size, bool bold, int max_width) {
  Measured m;
  // Room for three header values plus three per line, allowing one line per character and one
  // more.
  m.values.assign(3 + 3 * (text.size() + 1), 0);
  m.lines = ww(text.c_str(), face.c_str(), size, 0, bold ? 1 : 0, max_width, m.values.data(), 1);
  if (m.lines < 0) throw std::runtime_error("font " + face + " cannot be realised");
  return m;
}

}  // namespace

std::vector<TextLine> TextMeasure::Break(const std::string& text, int size, bool bold, double max_width) const {
  // Example: 330 points become 4583 thousandths. The clamp keeps the limit between 1 and
  // kWidestLine.
  const int limit = std::clamp(static_cast<int>(max_width / kPointsPerThousandthInch), 1, kWidestLine);
  const Measured m = Run(text, face_, size, bold, limit);
  std::vector<TextLine> lines;
  for (int i = 0; i < m.lines; ++i) {
    // Positions are 1-based and inclusive, hence first − 1. When last is below first, the line is
    // empty.
    const int first = m.values[3 + 3 * i], last = m.values[4 + 3 * i];
    const std::string part = last >= first ? text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1))
                                           : std::string();
    lines.push_back({part, m.values[5 + 3 * i] * kPointsPerThousandthInch});
  }
  return lines;
}

double TextMeasure::Width(const std::string& text, int size, bool bold) const {
  const Measured m = Run(text, face_, size, bold, kWidestLine);
  double widest = 0;
  for (int i = 0; i < m.lines; ++i) widest = std::max(widest, m.values[5 + 3 * i] * kPointsPerThousandthInch);
  return widest;
}

double TextMeasure::LineHeight(int size, bool bold) const {
  const Measured m = Run("Ag", face_, size, bold, kWidestLine);
  // The line height is header values 0 and 1 added together, measured on "Ag".
  return (m.values[0] + m.values[1]) * kPointsPerThousandthInch;
}

}  // namespace tavinor::payslip_pdf
