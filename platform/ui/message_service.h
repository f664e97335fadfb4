#pragma once
// Modal messages: the one call through which every part of the system asks
// the user something or tells the user something.
//
// A process installs a handler. Programs with a window show a real dialog;
// a process without one gets the default handler, which writes the caption
// and text to standard error and answers OK, or the safe answer No for a
// question. Tests install a RecordingHandler and compare the exact texts.

#include <functional>
#include <string>
#include <vector>

namespace tavinor::ui {

enum class Icon { None, Information, Warning, Error, Question };

// No: a single No button, for a warning that only lets the user stop.
enum class Buttons { Ok, No, OkCancel, YesNo, YesNoCancel };

enum class Answer { Ok, Cancel, Yes, No };

struct Message {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8, exactly as the system words it
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
};

using Handler = std::function<Answer(const Message&)>;

// Shows the message through the installed handler and returns the answer.
Answer Show(const Message& message);
Answer Show(const std::string& caption, const std::string& text, Icon icon = Icon::None,
            Buttons buttons = Buttons::Ok);

// Installs a handler for the whole process and returns the one it replaces.
// An empty handler restores the default.
Handler InstallHandler(Handler handler);

// The default: caption and text on standard error; OK, or the safe answer.
Answer DefaultHandler(const Message& message);

// The answer a user who declines everything would give: No for a question,
// Cancel where there is one, otherwise OK.
Answer SafeAnswer(Buttons buttons);

// Records every message and answers from a queue (then the safe answer).
// Installs itself for its lifetime and puts the previous handler back after.
class RecordingHandler {
 public:
  RecordingHandler();
  ~RecordingHandler();
  RecordingHandler(const RecordingHandler&) = delete;
  RecordingHandler& operator=(const RecordingHandler&) = delete;

  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  const std::vector<Message>& messages() const { return messages_; }
  std::vector<std::string> texts() const;
  void Clear() { messages_.clear(); }

 private:
  Answer Record(const Message& message);

  std::vector<Message> messages_;
  std::vector<Answer> answers_;
  Handler previous_;
};

}  // namespace tavinor::ui
