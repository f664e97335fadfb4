/*
 * Shows a Message as a Qt message box and maps the button pressed back to an Answer. Calls from
 * other threads are routed through the GUI thread, and InstallMessageBoxHandler registers the
 * function through InstallHandler.
 */
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace tavinor::ui {

Answer ShowMessageBox(const Message& message) {
  // Work on another thread (a backup job) asks through the GUI thread and waits.
  QCoreApplication* application = QCoreApplication::instance();
  // Without an application instance, the box is shown on the calling thread.
  if (application != nullptr && QThread::currentThread() != application->thread()) {
    Answer answer = SafeAnswer(message.buttons);
    // The lambda captures `answer` by reference. BlockingQueuedConnection waits until it has run
    // on the GUI thread, so the reference is still valid when it writes.
    QMetaObject::invokeMethod(application, [&] { answer = ShowMessageBox(message); }, Qt::BlockingQueuedConnection);
    return answer;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (message.icon) {
    case Icon::None: icon = QMessageBox::NoIcon; break;
    case Icon::Information: icon = QMessageBox::Information; break;
    case Icon::Warning: icon = QMessageBox::Warning; break;
    case Icon::Error: icon = QMessageBox::Critical; break;
    case Icon::Question: icon = QMessageBox::Question; break;
  }
  // Ok stays the default if no case matches.
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (message.buttons) {
    case Buttons::Ok: buttons = QMessageBox::Ok; break;
    case Buttons::No: buttons = QMessageBox::No; break;
    case Buttons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
  }
  QMessageBox box(icon, QString::fromStdString(message.caption), QString::fromStdString(message.text),
                  buttons, QApplication::activeWindow());
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default: return SafeAnswer(message.buttons);  // closed without a button
  }
}

void InstallMessageBoxHandler() { InstallHandler(ShowMessageBox); }

}  // namespace tavinor::ui
