#pragma once
// The application object of a Qt program whose escaping exceptions go to the
// crash reporter: an exception that leaves an event handler is handled by the
// installed policy instead of ending the program.

#include <QApplication>
#include <exception>

#include "platform/crashreport/crash_dispatch.h"

namespace tavinor::crashreport {

class CrashReportingApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      Handle(std::current_exception());
      return false;
    }
  }
};

}  // namespace tavinor::crashreport
