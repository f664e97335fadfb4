#pragma once
// The message service of a program with a window: every message becomes a
// modal QMessageBox.

#include "platform/ui/message_service.h"

namespace tavinor::news {

// Shows the message as a QMessageBox and returns the button pressed.
ui::Answer ShowMessageBox(const ui::Message& message);

}  // namespace tavinor::news
