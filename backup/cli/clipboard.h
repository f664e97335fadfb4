#pragma once
// The desktop clipboard for a program without a window: the text is handed to
// wl-copy (Wayland) or xclip (X11), which keep offering it after we end.

#include <string>

namespace tavinor::backup {

// True when the text was put on the clipboard; false without a display or
// without a clipboard program that took it.
bool CopyToDesktopClipboard(const std::string& text);

}  // namespace tavinor::backup
