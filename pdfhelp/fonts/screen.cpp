#include "pdfhelp/fonts/screen.h"

#include <cstdio>
#include <cstdlib>

namespace tavinor::pdfhelp {

int Screen::widthMillimetres() const { return (widthPixels * 254 + pixelsPerInch * 5) / (pixelsPerInch * 10); }
int Screen::heightMillimetres() const { return (heightPixels * 254 + pixelsPerInch * 5) / (pixelsPerInch * 10); }

Screen CurrentScreen() {
  Screen screen;
  if (const char* size = std::getenv("SCRIVEL_SCREEN_SIZE")) {
    int width = 0;
    int height = 0;
    char tail = 0;
    if (std::sscanf(size, "%dx%d%c", &width, &height, &tail) == 2 && width > 0 && height > 0 &&
        width <= 100000 && height <= 100000) {
      screen.widthPixels = width;
      screen.heightPixels = height;
    }
  }
  return screen;
}

int ScreenMeasurement(const Screen& screen, int which) {
  // Device and logical units are the same (one unit per pixel), so the point
  // conversion leaves the value as it is; the larger coordinate is taken.
  switch (which) {
    case 1:
      return std::abs(screen.physicalOffsetX);
    case 2:
      return std::abs(screen.physicalOffsetY);
    case 3:
      return std::abs(screen.physicalWidth - screen.physicalOffsetX) +
             (screen.widthMillimetres() * -10000) / 254;
    case 4:
      return std::abs(screen.physicalHeight - screen.physicalOffsetY) +
             (screen.heightMillimetres() * -10000) / 254;
    case 5:
      return screen.widthMillimetres() * 10000 / 254;
    default:
      return 0;
  }
}

}  // namespace tavinor::pdfhelp
