#pragma once
// ScriptedMessageBoxes: while it lives, every message box of the program is
// recorded (owner, text, title, icon, buttons) and answered from a queue the
// test prepares in advance. A box nobody prepared an answer for fails the
// test with the box's text and is answered Cancel; answers left unused when
// the fixture ends fail the test too.
//
//   ScriptedMessageBoxes boxes;
//   boxes.answerNext(Answer::Ok);
//   clickAdd();
//   EXPECT_EQ(boxes.last().text, "确定添加数据吗？");
//
// `whileShown` runs while the box is "open" (before its answer returns), for
// checks of what the program has and has not done yet.
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "ui/MessageBox.h"

namespace qs::ui::testing {

class ScriptedMessageBoxes {
public:
    using WhileShown = std::function<void(const MessageBoxRequest&)>;

    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void answerNext(Answer answer, WhileShown whileShown = {});

    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
    int count() const { return static_cast<int>(boxes_.size()); }
    const MessageBoxRequest& last() const; // fails the test when none came
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }

private:
    struct Prepared {
        Answer answer;
        WhileShown whileShown;
    };
    Answer respond(const MessageBoxRequest& request);

    std::deque<Prepared> answers_;
    std::vector<MessageBoxRequest> boxes_;
};

// Texts of message boxes for test failure messages.
QString Describe(const MessageBoxRequest& request);

} // namespace qs::ui::testing
