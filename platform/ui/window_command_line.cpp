#include "platform/ui/window_command_line.h"

#include <cstdio>

#include "platform/command_line/usage.h"

namespace tavinor::ui {

namespace {

// The toolkit's own options, which the application takes out of the command
// line when it is made: one dash and a long name, most with a value after
// them ("-platform offscreen"), a few with it after "=" ("-style=fusion").
struct ToolkitOption {
  const char* name;
  bool takes_value;  // the next argument is its value (a name ending in "=" carries it)
};
constexpr ToolkitOption kToolkitOptions[] = {
    // The application's.
    {"-platform", true}, {"-platformpluginpath", true}, {"-platformtheme", true}, {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowicon", true}, {"-qwindowtitle", true}, {"-session", true},
    {"-style", true}, {"-stylesheet", true}, {"-qmljsdebugger", true},
    {"-style=", false}, {"-stylesheet=", false}, {"-qmljsdebugger=", false},
    {"-reverse", false}, {"-widgetcount", false}, {"-testability", false},
    // The X11 platform's.
    {"-display", true}, {"-geometry", true}, {"-title", true}, {"-icon", true}, {"-name", true}, {"-visual", true},
    {"-sync", false}, {"-nograb", false}, {"-dograb", false},
};

const ToolkitOption* FindToolkitOption(const QString& argument) {
  for (const ToolkitOption& option : kToolkitOptions) {
    const QLatin1StringView name(option.name);
    if (name.endsWith(u'=') ? argument.startsWith(name) : argument == name) return &option;
  }
  return nullptr;
}

// The command line as the application will leave it: without the toolkit's
// options and their values.
QStringList WithoutToolkitOptions(const QStringList& arguments) {
  QStringList left;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const ToolkitOption* toolkit = i > 0 ? FindToolkitOption(arguments[i]) : nullptr;
    if (toolkit == nullptr) {
      left << arguments[i];
    } else if (toolkit->takes_value) {
      ++i;  // its value, whatever it looks like
    }
  }
  return left;
}

}  // namespace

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
  // Read as the application will read it, so that a wrong line is said
  // before the application needs a display.
  return Check(WithoutToolkitOptions(arguments));
}

std::optional<int> WindowCommandLine::Check(const QStringList& arguments) {
  // The window programs speak Dutch.
  const command_line::Texts& texts = command_line::kDutch;
  std::string said;
  if (!parser_.parse(arguments)) {
    const QStringList unknown = parser_.unknownOptionNames();
    const QString error = parser_.errorText();  // "Missing value after '--program-dir'."
    const qsizetype quote = error.indexOf(u'\'');
    if (!unknown.isEmpty()) {
      const QString dashes = unknown.front().size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
      said = command_line::Say(texts.unexpected_option, {{"word", (dashes + unknown.front()).toStdString()}});
    } else if (error.startsWith(QStringLiteral("Missing value")) && quote >= 0) {
      const QString option = error.mid(quote + 1).section(u'\'', 0, 0);
      said = command_line::Say(texts.missing_value, {{"word", option.toStdString()}});
    } else {
      said = error.toStdString();
    }
  } else if (!parser_.positionalArguments().isEmpty()) {
    const QString stray = parser_.positionalArguments().front();
    said = command_line::Say(texts.unexpected_argument, {{"word", stray.toStdString()}});
  } else {
    return Answer();
  }
  return command_line::UsageError(program_.toStdString(), said);
}

std::optional<int> WindowCommandLine::Answer() {
  if (parser_.isSet(help_option_)) {
    std::fputs(qUtf8Printable(help_), stdout);
  } else if (parser_.isSet(version_option_)) {
    std::printf("%s %s\n", qUtf8Printable(program_), qUtf8Printable(version_));
  } else {
    return std::nullopt;
  }
  return command_line::OutputStatus(program_.toStdString(), command_line::kDutch);
}

}  // namespace tavinor::ui
