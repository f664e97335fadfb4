#pragma once
// Text measured and broken into lines by the PDF helper library (ww), in
// points, for one font face in regular or bold.

#include <string>
#include <vector>

namespace tavinor::payslip_pdf {

struct TextLine {
  std::string text;  // Windows-1252
  double width = 0;  // points
};

class TextMeasure {
 public:
  explicit TextMeasure(std::string face) : face_(std::move(face)) {}

  // The lines of `text` in `size` points no wider than `max_width` points.
  // Throws std::runtime_error when the font cannot be realised.
  std::vector<TextLine> Break(const std::string& text, int size, bool bold, double max_width) const;
  // The width of `text` on one line.
  double Width(const std::string& text, int size, bool bold) const;
  // The distance from one line to the next.
  double LineHeight(int size, bool bold) const;

 private:
  std::string face_;
};

}  // namespace tavinor::payslip_pdf
