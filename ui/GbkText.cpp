/*
 * Converts texts between QString and GBK bytes and applies the input policy to text boxes. Line
 * edits get a GbkValidator that compares each edit with the text before it, kept current through
 * textChanged; multi-line boxes are checked after each change and rolled back when it fails. Both
 * first test the whole text against the policy. When it fails, FitInsertion isolates what the edit
 * inserted and trims it, and the notice describing the trim is shown beside the box.
 */
#include "ui/GbkText.h"

#include "store/Gbk.h"
#include "ui/Notice.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <limits>
#include <memory>

namespace qs::ui {

// Converts through UTF-8; the result's exactness flag is ignored here, and IsGbkText reads it
// instead.
std::string ToGbk(const QString& text) { return Utf8ToGbk(text.toStdString()).text; }

QString FromGbk(std::string_view gbk) {
    // The buffer gives one UTF-16 unit per GBK byte; the resize then trims it to the count
    // GbkToUtf16 returns.
    QString text(static_cast<qsizetype>(gbk.size()), Qt::Uninitialized);
    text.resize(static_cast<qsizetype>(GbkToUtf16(gbk, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

bool IsGbkText(const QString& text) { return Utf8ToGbk(text.toStdString()).exact; }

int GbkByteLength(const QString& text) { return static_cast<int>(ToGbk(text).size()); }

namespace {

// Each character of a text, surrogate pairs kept together.
QStringList characters(const QString& text) {
    QStringList list;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate at the very end has no partner and is taken alone.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        list << text.mid(i, length);
        i += length - 1;
    }
    return list;
}

// Tells the user, near the box, what a paste left out.
void showNotice(QWidget* box, const QString& notice) { ShowNotice(box, notice); }

} // namespace

std::optional<FittedInsertion> FitInsertion(const QString& before, const QString& after, int maxBytes) {
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    // The shared start, then the shared end within what is left, mark the inserted span. Example:
    // before "ab", after "aXYb" gives prefix 1, suffix 1, inserted "XY".
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // Never split a surrogate pair between the shared part and the insertion.
    if (prefix > 0 && after[prefix - 1].isHighSurrogate()) --prefix;
    if (suffix > 0 && after[after.size() - suffix].isLowSurrogate()) --suffix;
    const QStringList inserted = characters(after.mid(prefix, after.size() - prefix - suffix));
    // Zero or one character is a deletion or a single typed character, which the caller takes or
    // refuses whole.
    if (inserted.size() <= 1) return std::nullopt;

    const QString head = after.left(prefix);
    const QString tail = after.right(suffix);
    // The budget is what the kept head and tail leave of the width. Example: maxBytes 6, head "a"
    // and tail "b" cost 2, leaving 4, room for two Chinese characters. If head and tail alone
    // exceed the width, the budget is negative and every character is cut.
    int budget = maxBytes > 0 ? maxBytes - GbkByteLength(head + tail) : std::numeric_limits<int>::max();
    FittedInsertion fitted;
    QString kept;
    for (const QString& character : inserted) {
        if (!IsGbkText(character)) {
            ++fitted.droppedCharacters;
            continue;
        }
        const int bytes = GbkByteLength(character);
        // Once one character is cut, every later one is cut too, so a smaller character never
        // fills the gap and what is kept is a prefix of the paste.
        if (fitted.cutCharacters > 0 || bytes > budget) {
            ++fitted.cutCharacters;
            continue;
        }
        budget -= bytes;
        kept += character;
    }
    fitted.text = head + kept + tail;
    // Counted in UTF-16 units, as QString and cursor positions are.
    fitted.cursor = static_cast<int>(head.size() + kept.size());
    return fitted;
}

QString FittedInsertionNotice(const FittedInsertion& fitted) {
    QStringList parts;
    if (fitted.cutCharacters > 0)
        parts << QStringLiteral("粘贴的内容超出了此栏的长度，末尾 %1 个字符没有粘贴进来。").arg(fitted.cutCharacters);
    if (fitted.droppedCharacters > 0)
        parts << QStringLiteral("有 %1 个字符无法保存，已去掉。").arg(fitted.droppedCharacters);
    return parts.join(QString());
}

namespace {

bool meetsPolicy(const QString& text, int maxBytes) {
    const GbkResult gbk = Utf8ToGbk(text.toStdString());
    // Exact GBK is always required; the width only when it is positive.
    return gbk.exact && (maxBytes <= 0 || static_cast<int>(gbk.text.size()) <= maxBytes);
}

// Multi-line boxes have no validator: every change is checked after the
// fact, and a change that breaks the policy is taken back, with the cursor
// put where the change began.
template <typename Edit>
void guardTextChanges(Edit* edit, int maxBytes) {
    // Shared by both connections through the shared pointer, which the lambdas keep alive.
    struct State {
        QString accepted;
        int changeAt = 0;
    };
    auto state = std::make_shared<State>(State{edit->toPlainText(), 0});
    // Records where the latest change began, for the rollback below.
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit,
                     [state](int position, int, int) { state->changeAt = position; });
    QObject::connect(edit, &Edit::textChanged, edit, [edit, state, maxBytes] {
        const QString now = edit->toPlainText();
        // setPlainText below emits textChanged again; the text then equals the accepted one and
        // this returns, so the handler goes no deeper.
        if (now == state->accepted) return;
        if (meetsPolicy(now, maxBytes)) {
            state->accepted = now;
            return;
        }
        // A rejected paste is trimmed rather than refused.
        if (const auto fitted = FitInsertion(state->accepted, now, maxBytes)) {
            state->accepted = fitted->text;
            edit->setPlainText(fitted->text);
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(fitted->cursor);
            edit->setTextCursor(cursor);
            showNotice(edit, FittedInsertionNotice(*fitted));
            return;
        }
        // Read before setPlainText, which itself changes the document and so may move changeAt.
        const int changeAt = state->changeAt;
        edit->setPlainText(state->accepted);
        QTextCursor cursor = edit->textCursor();
        // Clamped, since the change may have begun beyond the end of the restored text.
        cursor.setPosition(std::min<int>(changeAt, static_cast<int>(state->accepted.size())));
        edit->setTextCursor(cursor);
    });
}

} // namespace

GbkValidator::GbkValidator(int maxBytes, LetterCase letterCase, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes), letterCase_(letterCase) {}

QValidator::State GbkValidator::validate(QString& input, int& pos) const {
    // Lowering comes first, so the policy judges the text as it will be kept.
    if (letterCase_ == LetterCase::Lower) {
        // Only A-Z: other scripts' capitals are left as typed.
        for (QChar& c : input)
            if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    if (meetsPolicy(input, maxBytes_)) return Acceptable;
    // Fitting needs the text before the edit, kept only through LimitGbkInput; without a line edit
    // as parent the edit is refused instead.
    auto* box = qobject_cast<QLineEdit*>(parent());
    if (box == nullptr) return Invalid;
    const auto fitted = FitInsertion(textBefore_, input, maxBytes_);
    // Checked again: a fitted text can still fail, for example when the head and tail kept from
    // before already exceed the width.
    if (!fitted || !meetsPolicy(fitted->text, maxBytes_)) return Invalid;
    input = fitted->text;
    pos = fitted->cursor;
    const QString notice = FittedInsertionNotice(*fitted);
    QPointer<QLineEdit> guarded(box);
    // Shown after validate returns, from the event loop; the QPointer skips it if the box was
    // destroyed meanwhile.
    QTimer::singleShot(0, box, [guarded, notice] {
        if (guarded) showNotice(guarded, notice);
    });
    return Acceptable;
}

void LimitGbkInput(QLineEdit* edit, int maxBytes, LetterCase letterCase) {
    auto* validator = new GbkValidator(maxBytes, letterCase, edit);
    // Seeded with the current text, so the first edit has a text to compare against; each
    // textChanged afterwards keeps it current.
    validator->setTextBefore(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, validator, &GbkValidator::setTextBefore);
    edit->setValidator(validator);
}

void LimitGbkInput(QTextEdit* edit, int maxBytes) {
    // Rich text off, so that pastes arrive as the plain text the guard compares.
    edit->setAcceptRichText(false);
    guardTextChanges(edit, maxBytes);
}

void LimitGbkInput(QPlainTextEdit* edit, int maxBytes) { guardTextChanges(edit, maxBytes); }

void ShowInputNotice(QWidget* box, const QString& notice) { showNotice(box, notice); }

} // namespace qs::ui
