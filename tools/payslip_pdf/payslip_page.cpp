/*
 * Turns one Payslip into the PDF content stream of its page, and records in UsedCharacters each
 * byte drawn in the regular or the bold font. PageContent works from the top down with a running
 * baseline y that falls from the top margin. Party, Rows and Page::Paragraph each draw at y and
 * return the y for what follows. Right alignment, line breaks and line steps all come from the
 * TextMeasure, so the layout follows the face's real widths and heights.
 */
#include "tools/payslip_pdf/payslip_page.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "pdfhelp/scrivel.h"

namespace tavinor::payslip_pdf {
namespace {

// Margins are 56 points on each side, so on A4 kRight is 539 and kTop is 786.
constexpr double kLeft = 56;
constexpr double kRight = kPageWidth - 56;
constexpr double kTop = kPageHeight - 56;
constexpr double kEmployeeColumn = 320;
// Labels break at this width, 56 to 386, which leaves 153 points before kRight for the
// right-aligned amount.
constexpr double kLabelWidth = 330;  // the table's description column
constexpr int kBody = 10;
constexpr int kTitle = 16;
constexpr int kSmall = 8;

// Collects content operators in content_. The measure and the used-character tables are held by
// reference, so both must outlive the Page.
class Page {
 public:
  Page(const TextMeasure& measure, UsedCharacters& used) : measure_(measure), used_(used) {}

  // Each call is its own BT…ET block, placed absolutely by its Tm matrix, so calls may come in any
  // order. mkPDFString escapes the bytes and marks them in the chosen font's table. A negative
  // result drops the text without output.
  void Text(double x, double y, const std::string& text, int size, bool bold) {
    std::vector<char> escaped(text.size() * 2 + 1);
    char* marks = bold ? used_.bold.data() : used_.regular.data();
    const int length = mkPDFString(text.c_str(), "", escaped.data(), marks);
    if (length < 0) return;
    Append("BT /%s %d Tf 1 0 0 1 %.2f %.2f Tm (", bold ? "F2" : "F1", size, x, y);
    content_.append(escaped.data(), static_cast<size_t>(length));
    content_ += ") Tj ET\n";
  }
  void RightAligned(double right, double y, const std::string& text, int size, bool bold) {
    Text(right - measure_.Width(text, size, bold), y, text, size, bold);
  }
  // A paragraph broken to the width; returns the y below it.
  double Paragraph(double x, double y, double width, const std::string& text, int size, bool bold) {
    const double step = measure_.LineHeight(size, bold);
    for (const TextLine& line : measure_.Break(text, size, bold, width)) {
      Text(x, y, line.text, size, bold);
      y -= step;
    }
    return y;
  }
  void Rule(double y, double thickness) {
    Append("%.2f w %.2f %.2f m %.2f %.2f l S\n", thickness, kLeft, y, kRight, y);
  }
  void Image(double x, double y, double width, double height) {
    Append("q %.2f 0 0 %.2f %.2f %.2f cm /Logo Do Q\n", width, height, x, y);
  }
  double Step(int size, bool bold = false) const { return measure_.LineHeight(size, bold); }
  std::string Take() { return std::move(content_); }

 private:
  // Formats into a 256-byte buffer. Longer output is cut to 255 bytes, and a formatting error
  // appends nothing, so every format used here must stay short.
  __attribute__((format(printf, 2, 3))) void Append(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) content_.append(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
  }

  const TextMeasure& measure_;
  UsedCharacters& used_;
  std::string content_;
};

// A block of a name in bold and its lines under it; returns the y below it.
double Party(Page& page, double x, double y, const char* heading, const std::string& name,
             const std::vector<std::string>& lines) {
  // The heading is small, the name is bold one body step lower, and each extra line is one step
  // below that. The return value leaves one blank step under the block.
  page.Text(x, y, heading, kSmall, false);
  y -= page.Step(kBody);
  page.Text(x, y, name, kBody, true);
  for (const std::string& line : lines) {
    y -= page.Step(kBody);
    page.Text(x, y, line, kBody, false);
  }
  return y - page.Step(kBody);
}

// Table rows: the description (broken when long) and the amount at the right.
double Rows(Page& page, double y, const std::vector<AmountRow>& rows) {
  // The amount goes on the row's first baseline before the label is broken. A label that wraps to
  // three lines keeps its amount on the top line and pushes the next row down three steps.
  for (const AmountRow& row : rows) {
    page.RightAligned(kRight, y, DutchAmount(row.euros), kBody, row.bold);
    y = page.Paragraph(kLeft, y, kLabelWidth, row.label, kBody, row.bold);
  }
  return y;
}

}  // namespace

std::string PageContent(const Payslip& slip, const TextMeasure& measure, LogoSize logo, UsedCharacters& used) {
  Page page(measure, used);
  // The logo at its size at 96 pixels an inch, no taller than 60 points.
  double logo_width = logo.width * 0.75, logo_height = logo.height * 0.75;
  // Example: a 200 × 100 pixel logo becomes 150 × 75 points. That is taller than 60, so it shrinks
  // to 120 × 60 and keeps its proportion.
  if (logo_height > 60) {
    logo_width *= 60 / logo_height;
    logo_height = 60;
  }
  if (logo.width > 0 && logo.height > 0) page.Image(kLeft, kTop - logo_height, logo_width, logo_height);
  page.RightAligned(kRight, kTop - kTitle, "Loonstrook", kTitle, true);
  page.RightAligned(kRight, kTop - kTitle - page.Step(kBody) - 4, slip.period, kBody, false);

  // The party blocks start 30 points below the logo, or below 40 points when the logo is shorter
  // or absent. With a 60-point logo, y = 786 − 60 − 30 = 696.
  double y = kTop - std::max(logo_height, 40.0) - 30;
  const double employer_end = Party(page, kLeft, y, "Werkgever", slip.employer, slip.employer_lines);
  const double employee_end = Party(page, kEmployeeColumn, y, "Werknemer", slip.employee, slip.employee_lines);
  // Takes the lower end of the two columns, so the period line clears both blocks whatever their
  // number of lines.
  y = std::min(employer_end, employee_end) - 6;
  page.Text(kLeft, y, "Periode", kBody, true);
  page.Text(kLeft + 90, y, slip.period, kBody, false);
  y -= 2 * page.Step(kBody);

  page.Text(kLeft, y, "Omschrijving", kBody, true);
  page.RightAligned(kRight, y, "Bedrag", kBody, true);
  y -= 5;
  page.Rule(y, 0.8);
  y -= page.Step(kBody) + 2;
  y = Rows(page, y, slip.components);
  // Rows left y one step below the last row. Going back up one step and then down 5 points puts
  // the thin rule just under that last baseline.
  y += page.Step(kBody) - 5;
  page.Rule(y, 0.4);
  y -= page.Step(kBody) + 2;
  y = Rows(page, y, slip.totals);

  if (!slip.notes.empty()) {
    y -= page.Step(kBody);
    page.Text(kLeft, y, "Meldingen van de berekening", kBody, true);
    y -= page.Step(kBody);
    for (const std::string& note : slip.notes) y = page.Paragraph(kLeft, y, kRight - kLeft, note, kSmall + 1, false);
  }
  // The footer sits at a fixed height, about two small lines above the bottom margin, whatever y
  // the notes reached.
  page.Paragraph(kLeft, 56 + 2 * page.Step(kSmall), kRight - kLeft,
                 "Bedragen in euro. De loonheffing omvat de premies volksverzekeringen. De werkgeverslasten zijn "
                 "wat deze loonstrook de werkgever in totaal kost; ze komen niet ten laste van de werknemer.",
                 kSmall, false);
  return page.Take();
}

}  // namespace tavinor::payslip_pdf
