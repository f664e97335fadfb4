#pragma once
// The command line of a program with a window: --help and --version answered
// without opening one, usage errors said in one line with status 2.

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

namespace tavinor::ui {

class WindowCommandLine {
 public:
  // `help` is the whole --help text; `version` the project's version.
  WindowCommandLine(QString program, QString help, QString version);

  // The program's own options; -h/--help and --version are already there.
  QCommandLineParser& parser() { return parser_; }

  // Before the application exists (no display needed): answers --help and
  // --version and refuses a wrong line, reading it without the toolkit's own
  // options (such as -platform offscreen) as the application will.
  std::optional<int> Early(const QStringList& arguments);
  // With the application made (its own options taken out): the exit status
  // when the program is done, nothing when the window may open.
  std::optional<int> Check(const QStringList& arguments);

 private:
  std::optional<int> Answer();

  QString program_, help_, version_;
  QCommandLineParser parser_;
  QCommandLineOption help_option_, version_option_;
};

}  // namespace tavinor::ui
