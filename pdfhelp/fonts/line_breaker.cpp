#include "pdfhelp/fonts/line_breaker.h"

#include <array>

#include "pdfhelp/fonts/realized_font.h"
#include "pdfhelp/fonts/screen.h"

namespace tavinor::pdfhelp {

LineBreaks BreakLines(const LineBreakRequest& request) {
  const Screen screen = CurrentScreen();
  // Realised at ten times the size so that whole pixels become fine enough
  // for thousandths of an inch.
  const RealizedFont font(MakeFontRequest(screen, request.face, request.size * 10, request.bold, request.italic));
  const int ppi = screen.pixelsPerInch;
  const auto toThousandths = [ppi](long long pixels) { return static_cast<int>(pixels * 100 / ppi); };

  LineBreaks result;
  const TextMetrics metrics = font.Metrics();
  result.height = toThousandths(metrics.height);
  result.externalLeading = toThousandths(metrics.externalLeading);
  result.ascent = toThousandths(metrics.ascent);

  std::array<int, 256> advance{};
  for (int b = 0; b < 256; ++b) advance[static_cast<size_t>(b)] = font.AdvancePixels(static_cast<uint8_t>(b));
  const auto& text = request.text;
  const auto advanceAt = [&](size_t i) { return advance[static_cast<uint8_t>(text[i])]; };
  // Extent of the characters from..to (inclusive), in thousandths of an inch.
  const auto extent = [&](size_t from, size_t to) {
    long long pixels = 0;
    for (size_t k = from; k <= to; ++k) pixels += advanceAt(k);
    return toThousandths(pixels);
  };

  const auto length = static_cast<int>(text.size());
  int start = 0;
  int width = 0;
  int lastSpace = -1;
  int widthAtSpace = 0;
  bool atLineStart = true;
  // The extent of start..i grows by one character per step; keep its pixels.
  long long runPixels = 0;
  int runFrom = 0;
  int runTo = -1;
  const auto extentTo = [&](int i) {
    if (runFrom != start || runTo >= i) {
      runFrom = start;
      runTo = start - 1;
      runPixels = 0;
    }
    while (runTo < i) runPixels += advanceAt(static_cast<size_t>(++runTo));
    return toThousandths(runPixels);
  };
  for (int i = 0; i < length; ++i) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '\r') {
      result.lines.push_back({start + 1, i, i == start ? 0 : width});
      start = i + 1;
      width = 0;
      atLineStart = true;
    } else if (c == ' ') {
      lastSpace = i;
      widthAtSpace = width;
      if (atLineStart && request.skipLeading) start = i;
    } else {
      atLineStart = false;
      const int measured = extentTo(i);
      if (measured > request.maxWidth) {
        if (lastSpace < start) {
          result.lines.push_back({start + 1, i, width});
          start = i;
          width = extent(static_cast<size_t>(i), static_cast<size_t>(i));
        } else {
          result.lines.push_back({start + 1, lastSpace == start ? 0 : lastSpace, widthAtSpace});
          start = lastSpace + 1;
          width = extent(static_cast<size_t>(start), static_cast<size_t>(i));
        }
        // The new line already holds character i, so a space after it is not
        // leading: moving the start there would drop the word.
        atLineStart = false;
      } else {
        width = measured;
      }
    }
  }
  if (start < length) result.lines.push_back({start + 1, length, width});
  return result;
}

}  // namespace tavinor::pdfhelp
