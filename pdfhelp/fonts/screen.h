#pragma once
// The screen stand-in on which fonts are realised and measured: 96 pixels per
// inch, one logical unit per pixel, 1920 x 1080 pixels unless the environment
// variable SCRIVEL_SCREEN_SIZE names another size ("1280x1024").

namespace tavinor::pdfhelp {

struct Screen {
  int pixelsPerInch = 96;
  int widthPixels = 1920;
  int heightPixels = 1080;
  // HORZSIZE and VERTSIZE: the visible area in millimetres.
  int widthMillimetres() const;
  int heightMillimetres() const;
  // A display reports no printable page: PHYSICALWIDTH, PHYSICALHEIGHT and
  // the physical offsets are 0, as on a Windows screen device context.
  int physicalWidth = 0;
  int physicalHeight = 0;
  int physicalOffsetX = 0;
  int physicalOffsetY = 0;
};

// The screen as currently configured; a malformed setting gives the default.
Screen CurrentScreen();

// The device measurement `which` (1 to 5) of the screen; 0 for any other value.
int ScreenMeasurement(const Screen& screen, int which);

}  // namespace tavinor::pdfhelp
