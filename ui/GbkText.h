#pragma once
// Texts between the widgets (QString) and the record store and digest (GBK
// bytes in std::string).
//
// Input policy, applied to every box where users type record or account
// texts, so that what they see is exactly what gets stored:
// - A character GBK cannot hold (emoji, most characters outside GB 2312 /
//   GBK, lone surrogates) is refused as it is typed or pasted: the edit
//   that would bring it in does not happen.
// - Where a field width is given, the text may hold at most that many GBK
//   bytes (a Chinese character counts two, an ASCII character one); an edit
//   that would go beyond it does not happen. Texts set by the program (a
//   record shown) are not checked in line edits; in multi-line boxes they
//   must meet the same rule, which texts read from the store always do.
// - A paste (an edit that brings in more than one character at once) is not
//   refused whole: it loses only the characters GBK cannot hold and is cut
//   at the field width on a character boundary, and a short notice beside
//   the box tells the user what was cut or dropped.
// - Optionally, letters typed are turned into lower case.
#include <QString>
#include <QValidator>
#include <optional>
#include <string>
#include <string_view>

class QLineEdit;
class QTextEdit;
class QPlainTextEdit;
class QWidget;

namespace qs::ui {

// QString -> GBK bytes. A character GBK cannot hold becomes '?'; the input
// policy keeps such characters out of the boxes in the first place.
std::string ToGbk(const QString& text);

// GBK bytes -> QString, decoded in one step. A broken sequence, such as the
// lead byte of a double-byte character cut off at a field's end, is
// dropped, never shown.
QString FromGbk(std::string_view gbk);

// True when every character of `text` has a GBK code.
bool IsGbkText(const QString& text);

// The length of `text` in GBK bytes (characters without a code count one,
// as the '?' they would become).
int GbkByteLength(const QString& text);

enum class LetterCase { Keep, Lower };

// An edit from `before` to `after` made to meet the input policy: the text
// the edit inserted (found by what the two share at their start and end)
// loses the characters GBK cannot hold and is cut so that the whole text
// holds at most `maxBytes` GBK bytes (0: no limit).
struct FittedInsertion {
    QString text;              // the whole text after the fitted edit
    int cursor = 0;            // just after the inserted part that was kept
    int cutCharacters = 0;     // left out for the width
    int droppedCharacters = 0; // left out because GBK cannot hold them
};
// Nothing for an edit that inserts at most one character (typing): that is
// taken or refused whole.
std::optional<FittedInsertion> FitInsertion(const QString& before, const QString& after, int maxBytes);

// The notice for a fitted paste, empty when nothing was left out.
QString FittedInsertionNotice(const FittedInsertion& fitted);

// Shows a short notice about an edit beside `box`, as a paste shows what it
// left out.
void ShowInputNotice(QWidget* box, const QString& notice);

// The input policy as a validator for line edits.
class GbkValidator : public QValidator {
    Q_OBJECT
public:
    explicit GbkValidator(int maxBytes = 0, LetterCase letterCase = LetterCase::Keep, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    int maxBytes() const { return maxBytes_; }

    // The box's text before the edit being validated; LimitGbkInput keeps it.
    void setTextBefore(const QString& text) { textBefore_ = text; }

private:
    int maxBytes_;
    LetterCase letterCase_;
    QString textBefore_;
};

// Applies the input policy to a box; `maxBytes` 0 means no width limit.
void LimitGbkInput(QLineEdit* edit, int maxBytes = 0, LetterCase letterCase = LetterCase::Keep);
void LimitGbkInput(QTextEdit* edit, int maxBytes = 0);
void LimitGbkInput(QPlainTextEdit* edit, int maxBytes = 0);

} // namespace qs::ui
