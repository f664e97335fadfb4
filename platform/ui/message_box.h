#pragma once
// The message service of a program with a window: every message becomes a
// modal QMessageBox.

#include "platform/ui/message_service.h"

namespace tavinor::ui {

// Shows the message as a QMessageBox and returns the button pressed.
Answer ShowMessageBox(const Message& message);

// Installs ShowMessageBox as the handler of the whole process.
void InstallMessageBoxHandler();

}  // namespace tavinor::ui
