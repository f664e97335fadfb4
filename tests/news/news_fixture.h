#pragma once
// What the viewer's tests share: a QApplication, temporary folders for the
// cache, the program and the settings, and waiting for the event loop.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "news/core/news_session.h"
#include "platform/clock/clock.h"
#include "platform/ui/message_service.h"
#include "tests/news/loopback_server.h"

namespace tavinor::news::testing {

// A news document with the given properties and body.
QByteArray NewsHtml(const QString& versie, const QString& url, const QString& last_modified = {},
                    const QString& sha256 = {}, const QString& body = QStringLiteral("<p>Nieuws</p>"));

// Watches the event loop while it lives: the longest time between two turns
// of a short timer. Work that holds the loop up shows as a long gap.
class LoopWatch {
 public:
  LoopWatch();
  ~LoopWatch();
  // The longest gap so far, in milliseconds.
  qint64 longestStallMs() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The longest the window's loop may stand still in these tests.
inline constexpr qint64 kMaxStallMs = 1500;

class NewsTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // An environment over the test folders, speaking to the given servers.
  NewsEnvironment Environment() const;
  void WriteSettings(const QString& name, const QString& value);
  QString ReadSetting(const QString& name) const;
  static void WriteFile(const QString& path, const QByteArray& bytes);
  static QByteArray ReadFile(const QString& path);
  // Runs the event loop until the condition holds or 10 s passed.
  static bool WaitFor(const std::function<bool()>& condition);

  QString settingsFile() const { return config_.filePath(QStringLiteral("morvel.ini")); }
  QString cachedFile() const { return temp_.filePath(QStringLiteral("TAV2012.html")); }
  QString shippedFile() const { return program_.filePath(QStringLiteral("TAV2012.html")); }

  // Noon on a working day, so that "today" cannot change during a test.
  static clock::TimePoint Noon();
  clock::FixedNow noon_{Noon()};
  QTemporaryDir temp_;
  QTemporaryDir program_;
  QTemporaryDir config_;
  LoopbackServer server_;
  LoopbackServer tls_server_{true};
  bool online_ = true;
  ui::RecordingHandler messages_;
};

}  // namespace tavinor::news::testing
