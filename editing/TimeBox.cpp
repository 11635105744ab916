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
    QPointer<QLineEdit> guarded(box);
    QTimer::singleShot(0, box, [guarded, notice] {
        if (guarded) ui::ShowInputNotice(guarded, notice);
    });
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
    if (ui::GbkByteLength(text) <= maxBytes_) {
        input = text;
        noticeLater(static_cast<QLineEdit*>(parent()), notice);
        return Acceptable;
    }
    const reports::FittedTime fitted = reports::FitTimeText(text.toStdString(), maxBytes_);
    auto* box = static_cast<QLineEdit*>(parent());
    if (fitted.fit == reports::TimeFit::Refused) {
        noticeLater(
            box, QStringLiteral("“%1”超出此栏的 %2 个字节，又不是能识别的时间，没有填入。").arg(text).arg(maxBytes_));
        return Invalid;
    }
    input = QString::fromStdString(fitted.text);
    pos = static_cast<int>(input.size());
    noticeLater(
        box, notice + QStringLiteral("此栏最多 %1 个字节，“%2”已写为同一时间“%3”。").arg(maxBytes_).arg(text, input));
    return Acceptable;
}

void LimitTimeInput(QLineEdit* box, int maxBytes) {
    auto* validator = new TimeBoxValidator(maxBytes, box);
    validator->setTextBefore(box->text());
    QObject::connect(box, &QLineEdit::textChanged, validator, &TimeBoxValidator::setTextBefore);
    box->setValidator(validator);
}

} // namespace qs
