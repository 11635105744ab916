#pragma once
// The rule of the four time boxes, on top of the input policy of every box
// (ui/GbkText.h): a time is never cut to its field, because a cut time
// ("晚上9点半" cut to "晚上9点") reads as another time and is counted so.
// An edit, typed or pasted, that leaves a text longer than the field:
// - when the whole text reads as a time, the box takes the time's short
//   form ("21:30"), which is what the record stores, with a short notice;
// - otherwise the edit does not happen, with a notice that says why.
#include <QValidator>

class QLineEdit;

namespace qs {

class TimeBoxValidator : public QValidator {
    Q_OBJECT
public:
    TimeBoxValidator(int maxBytes, QLineEdit* box);
    State validate(QString& input, int& pos) const override;

    // The box's text before the edit being validated.
    void setTextBefore(const QString& text) { textBefore_ = text; }

private:
    int maxBytes_;
    QString textBefore_;
};

// Applies the input policy and the time rule to a time box of `maxBytes`.
void LimitTimeInput(QLineEdit* box, int maxBytes);

} // namespace qs
