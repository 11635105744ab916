/*
 * Installs a message-box handler that records every request and answers it from the front of the
 * prepared queue. Each answer's whileShown callback runs before the answer returns. The destructor
 * removes the handler before it reports any answers left unused.
 */
#include "ui/testing/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

namespace qs::ui::testing {

QString Describe(const MessageBoxRequest& request) {
    // For example, an owned box with text "Save?" and title "Data" reads: owned box "Save?" titled
    // "Data".
    return QStringLiteral("%1 box \"%2\" titled \"%3\"")
        .arg(request.owned ? QStringLiteral("owned") : QStringLiteral("default"), request.text, request.title);
}

ScriptedMessageBoxes::ScriptedMessageBoxes() {
    SetMessageBoxHandler([this](const MessageBoxRequest& request) { return respond(request); });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
    SetMessageBoxHandler({});
    if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " prepared message-box answer(s) were never asked for";
}

void ScriptedMessageBoxes::answerNext(Answer answer, WhileShown whileShown) {
    answers_.push_back({answer, std::move(whileShown)});
}

const MessageBoxRequest& ScriptedMessageBoxes::last() const {
    // A static empty request, so a caller gets a valid reference even after the failure.
    static const MessageBoxRequest none;
    if (boxes_.empty()) {
        ADD_FAILURE() << "no message box was shown";
        return none;
    }
    return boxes_.back();
}

Answer ScriptedMessageBoxes::respond(const MessageBoxRequest& request) {
    // The box is recorded before it is answered, so last() inside a whileShown callback already
    // sees it.
    boxes_.push_back(request);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected message box: " << Describe(request).toStdString();
        return Answer::Cancel;
    }
    // The answer is moved out and popped before whileShown runs. A box shown from inside the
    // callback therefore takes the next answer, not this one.
    Prepared prepared = std::move(answers_.front());
    answers_.pop_front();
    if (prepared.whileShown) prepared.whileShown(request);
    return prepared.answer;
}

} // namespace qs::ui::testing
