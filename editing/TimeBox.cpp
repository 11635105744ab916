/*
 * Enforces the time-box rule through a QValidator that LimitTimeInput parents to its box. The
 * box's textChanged signal keeps textBefore_ at the text before each edit, which validate needs to
 * trim a paste of characters GBK cannot hold. While the user types, validate lets a text run past
 * the field up to kLongestTypedTime bytes and shortens longer ones that read as a time. fixup,
 * which Qt calls when the box is left with an unfinished text, and FinishTimeInput, called at
 * save, shorten a text that is over the field. Notices are queued to the event loop, never shown
 * inside validation.
 */
#include "editing/TimeBox.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "reports/core/TimeText.h"
#include "ui/GbkText.h"

namespace qs {
namespace {

void noticeLater(QLineEdit* box, const QString& notice) {
    if (notice.isEmpty()) return;
    // The guard skips the notice if the box is gone before the queued call runs.
    QPointer<QLineEdit> guarded(box);
    QTimer::singleShot(0, box, [guarded, notice] {
        if (guarded) ui::ShowInputNotice(guarded, notice);
    });
}

QString shortenedNotice(int maxBytes, const QString& typed, const QString& shortForm) {
    return QStringLiteral("此栏最多 %1 个字节，“%2”已写为同一时间“%3”。").arg(maxBytes).arg(typed, shortForm);
}

} // namespace

TimeBoxValidator::TimeBoxValidator(int maxBytes, QLineEdit* box) : QValidator(box), maxBytes_(maxBytes) {}

QValidator::State TimeBoxValidator::validate(QString& input, int& pos) const {
    QString text = input;
    QString notice;
    if (!ui::IsGbkText(text)) {
        // A paste loses the characters GBK cannot hold; typing one is refused.
        const auto fitted = ui::FitInsertion(textBefore_, text, 0);
        if (!fitted || !ui::IsGbkText(fitted->text)) return Invalid;
        text = fitted->text;
        pos = fitted->cursor;
        notice = ui::FittedInsertionNotice(*fitted);
    }
    auto* box = static_cast<QLineEdit*>(parent());
    const int bytes = ui::GbkByteLength(text);
    // Example: with an 8-byte field, "晚上十一点半" is 12 GBK bytes, which is within 32, so it is kept
    // as Intermediate until the box is left.
    if (bytes <= kLongestTypedTime) {
        input = text;
        noticeLater(box, notice);
        // Longer than the field: still being typed, finished when the box is left.
        return bytes <= maxBytes_ ? Acceptable : Intermediate;
    }
    const reports::FittedTime fitted = reports::FitTimeText(text.toStdString(), maxBytes_);
    // Past 32 bytes, an edit that reads as no time is refused outright, and the box keeps its text
    // from before the edit.
    if (fitted.fit == reports::TimeFit::Refused) {
        noticeLater(
            box, QStringLiteral("“%1”超出此栏的 %2 个字节，又不是能识别的时间，没有填入。").arg(text).arg(maxBytes_));
        return Invalid;
    }
    input = QString::fromStdString(fitted.text);
    // The cursor goes to the end of the short form, since the typed position no longer exists in
    // it.
    pos = static_cast<int>(input.size());
    noticeLater(box, notice + shortenedNotice(maxBytes_, text, input));
    return Acceptable;
}

void TimeBoxValidator::fixup(QString& input) const {
    // Within the field nothing is done, so a fitting but unreadable text passes unchanged.
    if (ui::GbkByteLength(input) <= maxBytes_) return;
    auto* box = static_cast<QLineEdit*>(parent());
    const reports::FittedTime fitted = reports::FitTimeText(input.toStdString(), maxBytes_);
    // A refused text stays as typed and still exceeds the field, which FinishTimeInput reports as
    // TooLong.
    if (fitted.fit == reports::TimeFit::Refused) {
        noticeLater(box,
                    QStringLiteral("“%1”超出此栏的 %2 个字节，又不是能识别的时间，请改正。").arg(input).arg(maxBytes_));
        return;
    }
    const QString typed = input;
    input = QString::fromStdString(fitted.text);
    noticeLater(box, shortenedNotice(maxBytes_, typed, input));
}

void LimitTimeInput(QLineEdit* box, int maxBytes) {
    auto* validator = new TimeBoxValidator(maxBytes, box);
    validator->setTextBefore(box->text());
    // Validation runs before textChanged, so during validate textBefore_ still holds the text from
    // before the edit.
    QObject::connect(box, &QLineEdit::textChanged, validator, &TimeBoxValidator::setTextBefore);
    box->setValidator(validator);
}

TimeInput FinishTimeInput(QLineEdit* box) {
    const auto* validator = qobject_cast<const TimeBoxValidator*>(box->validator());
    QString text = box->text();
    // A box without this validator skips shortening and is only read.
    if (validator != nullptr && ui::GbkByteLength(text) > validator->maxBytes()) {
        validator->fixup(text);
        // fixup left the text unchanged, so the box is not written.
        if (ui::GbkByteLength(text) > validator->maxBytes()) return TimeInput::TooLong;
        box->setText(text);
    }
    const reports::TimeStatus status = reports::ReadTimeText(text.toStdString()).status;
    return status == reports::TimeStatus::Unreadable ? TimeInput::Unreadable : TimeInput::Ready;
}

} // namespace qs
