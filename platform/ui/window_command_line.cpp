#include "platform/ui/window_command_line.h"

#include <algorithm>
#include <cstdio>

namespace tavinor::ui {

WindowCommandLine::WindowCommandLine(QString program, QString help, QString version)
    : program_(std::move(program)),
      help_(std::move(help)),
      version_(std::move(version)),
      help_option_(QStringList{QStringLiteral("h"), QStringLiteral("help")}),
      version_option_(QStringLiteral("version")) {
  // The help text is the program's own (in its language), not the parser's.
  parser_.addOption(help_option_);
  parser_.addOption(version_option_);
}

std::optional<int> WindowCommandLine::Early(const QStringList& arguments) {
  // The toolkit's options have one dash and a long name ("-platform offscreen");
  // ours have two, or one letter.
  const bool toolkit_options = std::any_of(arguments.begin() + std::min<qsizetype>(1, arguments.size()),
                                           arguments.end(), [](const QString& argument) {
                                             return argument.size() > 2 && argument[0] == u'-' && argument[1] != u'-';
                                           });
  if (!toolkit_options) return Check(arguments);
  if (!parser_.parse(arguments)) return std::nullopt;
  return Answer();
}

std::optional<int> WindowCommandLine::Check(const QStringList& arguments) {
  QString said;
  if (!parser_.parse(arguments)) {
    const QStringList unknown = parser_.unknownOptionNames();
    const QString error = parser_.errorText();  // "Missing value after '--program-dir'."
    const qsizetype quote = error.indexOf(u'\'');
    said = !unknown.isEmpty() ? QStringLiteral("onbekende optie %1%2")
                                   .arg(unknown.front().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                        unknown.front())
           : error.startsWith(QStringLiteral("Missing value")) && quote >= 0
               ? QStringLiteral("optie %1 mist haar waarde").arg(error.mid(quote + 1).section(u'\'', 0, 0))
               : error;
  } else if (!parser_.positionalArguments().isEmpty()) {
    said = QStringLiteral("overbodig argument ") + parser_.positionalArguments().front();
  } else {
    return Answer();
  }
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qUtf8Printable(program_), qUtf8Printable(said),
               qUtf8Printable(program_));
  return 2;
}

std::optional<int> WindowCommandLine::Answer() {
  if (parser_.isSet(help_option_)) {
    std::fputs(qUtf8Printable(help_), stdout);
    return 0;
  }
  if (parser_.isSet(version_option_)) {
    std::printf("%s %s\n", qUtf8Printable(program_), qUtf8Printable(version_));
    return 0;
  }
  return std::nullopt;
}

}  // namespace tavinor::ui
