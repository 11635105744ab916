#pragma once
// The rule of the four time boxes, on top of the input policy of every box
// (ui/GbkText.h): a time is never cut to its field, because a cut time
// ("晚上9点半" cut to "晚上9点") reads as another time and is counted so.
//
// While the user types, a text may grow past the field (up to
// kLongestTypedTime bytes): a time typed a character at a time, as an input
// method commits it ("晚上十一点半"), is long before it is whole, and what
// it says is known only at its end. When the box is left (focus moves on,
// or Enter), or the record is saved (FinishTimeInput), a text longer than
// the field:
// - when the whole text reads as a time, takes the time's short form
//   ("21:30"), which is what the record stores, with a short notice;
// - otherwise stays as typed, with a notice that says it must be put right:
//   such a record is not saved.
// An edit that would take the text past kLongestTypedTime does not happen,
// unless the whole text reads as a time (it takes its short form at once).
#include <QValidator>

class QLineEdit;

namespace qs {

inline constexpr int kLongestTypedTime = 32; // GBK bytes

class TimeBoxValidator : public QValidator {
    Q_OBJECT
public:
    TimeBoxValidator(int maxBytes, QLineEdit* box);
    State validate(QString& input, int& pos) const override;
    // The short form of a text longer than the field, when it reads as a
    // time; a notice either way.
    void fixup(QString& input) const override;

    // The box's text before the edit being validated.
    void setTextBefore(const QString& text) { textBefore_ = text; }
    int maxBytes() const { return maxBytes_; }

private:
    int maxBytes_;
    QString textBefore_;
};

// Applies the input policy and the time rule to a time box of `maxBytes`.
void LimitTimeInput(QLineEdit* box, int maxBytes);

// What a time box holds once its input is finished.
enum class TimeInput {
    Ready,      // empty, or a time that reads
    Unreadable, // fits its field but reads as no time ("8点多")
    TooLong,    // longer than its field and no time: it cannot be stored
};

// Finishes the input of a time box as leaving it does (the short form of a
// time too long for its field) and tells what it then holds.
TimeInput FinishTimeInput(QLineEdit* box);

} // namespace qs
