#include "ui/GbkText.h"

#include "store/Gbk.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <memory>

namespace qs::ui {

std::string ToGbk(const QString& text) { return Utf8ToGbk(text.toStdString()).text; }

QString FromGbk(std::string_view gbk) {
    QString text(static_cast<qsizetype>(gbk.size()), Qt::Uninitialized);
    text.resize(static_cast<qsizetype>(GbkToUtf16(gbk, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

bool IsGbkText(const QString& text) { return Utf8ToGbk(text.toStdString()).exact; }

int GbkByteLength(const QString& text) { return static_cast<int>(ToGbk(text).size()); }

namespace {

bool meetsPolicy(const QString& text, int maxBytes) {
    const GbkResult gbk = Utf8ToGbk(text.toStdString());
    return gbk.exact && (maxBytes <= 0 || static_cast<int>(gbk.text.size()) <= maxBytes);
}

// Multi-line boxes have no validator: every change is checked after the
// fact, and a change that breaks the policy is taken back, with the cursor
// put where the change began.
template <typename Edit>
void guardTextChanges(Edit* edit, int maxBytes) {
    struct State {
        QString accepted;
        int changeAt = 0;
    };
    auto state = std::make_shared<State>(State{edit->toPlainText(), 0});
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                     [state](int position, int, int) { state->changeAt = position; });
    QObject::connect(edit, &Edit::textChanged, edit, [edit, state, maxBytes] {
        const QString now = edit->toPlainText();
        if (now == state->accepted) return;
        if (meetsPolicy(now, maxBytes)) {
            state->accepted = now;
            return;
        }
        const int changeAt = state->changeAt;
        edit->setPlainText(state->accepted);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(std::min<int>(changeAt, static_cast<int>(state->accepted.size())));
        edit->setTextCursor(cursor);
    });
}

} // namespace

GbkValidator::GbkValidator(int maxBytes, LetterCase letterCase, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes), letterCase_(letterCase) {}

QValidator::State GbkValidator::validate(QString& input, int& /*pos*/) const {
    if (letterCase_ == LetterCase::Lower) {
        // Only A-Z: other scripts' capitals are left as typed.
        for (QChar& c : input)
            if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return meetsPolicy(input, maxBytes_) ? Acceptable : Invalid;
}

void LimitGbkInput(QLineEdit* edit, int maxBytes, LetterCase letterCase) {
    edit->setValidator(new GbkValidator(maxBytes, letterCase, edit));
}

void LimitGbkInput(QTextEdit* edit, int maxBytes) {
    edit->setAcceptRichText(false);
    guardTextChanges(edit, maxBytes);
}

void LimitGbkInput(QPlainTextEdit* edit, int maxBytes) { guardTextChanges(edit, maxBytes); }

} // namespace qs::ui
