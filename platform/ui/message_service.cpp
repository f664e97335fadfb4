/*
 * Routes every modal message through one process-wide handler, kept in a function-local static:
 * Show calls it when it is set and falls back to DefaultHandler when it is empty. InstallHandler
 * swaps in a new handler and returns the old one. RecordingHandler uses this to install itself in
 * its constructor and put the previous handler back in its destructor, so nested recorders unwind
 * last in, first out.
 */
#include "platform/ui/message_service.h"

#include <cstdio>
#include <utility>

namespace tavinor::ui {
namespace {

// A function-local static exists from the first call, whatever the order of static initialisation;
// it starts empty, which selects the default.
Handler& CurrentHandler() {
  static Handler handler;
  return handler;
}

}  // namespace

Answer SafeAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return Answer::Ok;
    case Buttons::No:
      return Answer::No;
    case Buttons::OkCancel:
      return Answer::Cancel;
    case Buttons::YesNo:
      return Answer::No;
    case Buttons::YesNoCancel:
      return Answer::Cancel;
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return Answer::Ok;
}

Answer DefaultHandler(const Message& message) {
  std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), message.text.c_str());
  return SafeAnswer(message.buttons);
}

Answer Show(const Message& message) {
  const Handler& handler = CurrentHandler();
  return handler ? handler(message) : DefaultHandler(message);
}

Answer Show(const std::string& caption, const std::string& text, Icon icon, Buttons buttons) {
  return Show(Message{caption, text, icon, buttons});
}

Handler InstallHandler(Handler handler) {
  return std::exchange(CurrentHandler(), std::move(handler));
}

// The lambda holds this, so the recorder answers only while it is alive; the destructor reinstalls
// previous_.
RecordingHandler::RecordingHandler()
    : previous_(InstallHandler([this](const Message& m) { return Record(m); })) {}

RecordingHandler::~RecordingHandler() { InstallHandler(std::move(previous_)); }

std::vector<std::string> RecordingHandler::texts() const {
  std::vector<std::string> out;
  out.reserve(messages_.size());
  for (const Message& m : messages_) out.push_back(m.text);
  return out;
}

Answer RecordingHandler::Record(const Message& message) {
  messages_.push_back(message);
  // Queued answers are taken oldest first; once the queue is empty, each further message gets the
  // safe answer.
  if (answers_.empty()) return SafeAnswer(message.buttons);
  Answer answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

}  // namespace tavinor::ui
