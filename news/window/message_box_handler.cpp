/*
 * Turns a platform-neutral ui::Message into a modal QMessageBox, runs it and maps the pressed
 * button back to a ui::Answer.
 */
#include "news/window/message_box_handler.h"

#include <QApplication>
#include <QMessageBox>

namespace tavinor::news {

ui::Answer ShowMessageBox(const ui::Message& message) {
  // NoIcon and Ok are preset so that an icon or button set outside the cases below still gives a
  // usable box.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (message.icon) {
    case ui::Icon::None: icon = QMessageBox::NoIcon; break;
    case ui::Icon::Information: icon = QMessageBox::Information; break;
    case ui::Icon::Warning: icon = QMessageBox::Warning; break;
    case ui::Icon::Error: icon = QMessageBox::Critical; break;
    case ui::Icon::Question: icon = QMessageBox::Question; break;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (message.buttons) {
    case ui::Buttons::Ok: buttons = QMessageBox::Ok; break;
    case ui::Buttons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case ui::Buttons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case ui::Buttons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
  }
  // The active window becomes the parent so the box is placed over it; when no window is active
  // the box has no parent.
  QMessageBox box(icon, QString::fromStdString(message.caption), QString::fromStdString(message.text),
                  buttons, QApplication::activeWindow());
  switch (box.exec()) {
    case QMessageBox::Yes: return ui::Answer::Yes;
    case QMessageBox::No: return ui::Answer::No;
    case QMessageBox::Cancel: return ui::Answer::Cancel;
    case QMessageBox::Ok: return ui::Answer::Ok;
    default: return ui::SafeAnswer(message.buttons);  // closed without a button
  }
}

}  // namespace tavinor::news
