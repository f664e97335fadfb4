/*
 * Checks the message service through its recording and default handlers: a RecordingHandler
 * catches Show calls while it lives, keeping each message and answering from a queue of preset
 * answers, and a nested one takes over until destroyed, after which the outer one receives again.
 * With no queued answer, or with the default handler, a question gets the cautious button: No,
 * Cancel or Ok.
 */
#include <gtest/gtest.h>

#include "platform/ui/message_service.h"

namespace tavinor::ui {
namespace {

TEST(MessageService, RecordingHandlerSeesExactTextsAndAnswersFromQueue) {
  RecordingHandler recorder;
  recorder.QueueAnswer(Answer::Yes);
  EXPECT_EQ(Show("Kalvor", "Doorgaan?", Icon::Question, Buttons::YesNo), Answer::Yes);
  // Queue empty: the safe answer.
  EXPECT_EQ(Show("Kalvor", "Nog eens?", Icon::Question, Buttons::YesNo), Answer::No);
  EXPECT_EQ(Show("Kalvor", "Klaar"), Answer::Ok);
  EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"Doorgaan?", "Nog eens?", "Klaar"}));
  EXPECT_EQ(recorder.messages()[0].buttons, Buttons::YesNo);
}

TEST(MessageService, RecordersNestAndRestore) {
  RecordingHandler outer;
  {
    RecordingHandler inner;
    Show("c", "inner");
    EXPECT_EQ(inner.messages().size(), 1u);
  }
  Show("c", "outer");
  // The inner recorder took the first message, so the outer one sees only the later one.
  EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
}

TEST(MessageService, DefaultHandlerGivesSafeAnswers) {
  EXPECT_EQ(DefaultHandler({"c", "t", Icon::Question, Buttons::YesNo}), Answer::No);
  EXPECT_EQ(DefaultHandler({"c", "t", Icon::Warning, Buttons::Ok}), Answer::Ok);
  EXPECT_EQ(DefaultHandler({"c", "t", Icon::Warning, Buttons::OkCancel}), Answer::Cancel);
  EXPECT_EQ(DefaultHandler({"c", "t", Icon::Warning, Buttons::No}), Answer::No);
}

}  // namespace
}  // namespace tavinor::ui
