/*
 * Runs Verify over the open store and, only when that succeeds, over the calendar book file if
 * there is one, then reports both verdicts in one message box. Both reads happen inside a block
 * that holds a BusyPointer and is bracketed by calls to `busy`, so the pointer is restored and the
 * status text cleared before any box appears. VerdictText and CalendarBookVerdictText turn
 * verdicts into the box's text. A failed read of either history is shown as an error box instead.
 */
#include "history/HistoryCheck.h"

#include <QCursor>
#include <QGuiApplication>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/RecordFiles.h"

#include "ui/GbkText.h"
#include "ui/MessageBox.h"

namespace qs::history {
namespace {

const QString kTitle = QStringLiteral("校验修改记录");

// Builds the QString from the view's pointer and length, so the text need not end in a zero byte.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The busy pointer for as long as it lives.
class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    // Each instance pushes one override cursor and pops one; a copy would pop a second time, so
    // copying is refused.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Only the file's name, without its directory, for the heading of the book's verdict.
std::string CalendarBookName() { return std::filesystem::path(CalendarBookPath()).filename().string(); }

// The calendar book's verdict; none when there is no book (it is read,
// never made). False when it is there and cannot be read.
bool VerifyCalendarBook(std::optional<Verdict>& verdict) {
    std::error_code error;
    // With the error_code overload a failing check does not throw; like a missing file, it leaves
    // `verdict` empty and returns true.
    if (!std::filesystem::exists(CalendarBookPath(), error)) return true;
    RecordStore book;
    if (!book.Open(CalendarBookPath(), kCalendarBookAlias, AccessPassword())) return false;
    verdict = Verify(book);
    // A book that opens but yields no verdict counts as unreadable, just like one that fails to
    // open.
    return verdict.has_value();
}

} // namespace

QString VerdictText(const Verdict& verdict) {
    if (verdict.intact()) {
        if (verdict.entries == 0) return QStringLiteral("修改记录完好：还没有任何修改。");
        return QStringLiteral("修改记录完好：共 %1 条，环环相扣，记录与修改记录相符。\r\n最新一条的校验值：%2")
            .arg(verdict.entries)
            .arg(Utf8(verdict.head.hash));
    }
    if (verdict.broken) {
        const Break& broken = *verdict.broken;
        QString text = QStringLiteral("修改记录已被改动，从第 %1 条起不可信").arg(broken.entry);
        if (broken.recordNumber > 0) text += QStringLiteral("（涉及第 %1 条记录）").arg(broken.recordNumber);
        return text + QStringLiteral("。\r\n原因：") + Utf8(broken.reason);
    }
    QStringList heads;
    for (const std::string& head : verdict.missingHeads) heads << Utf8(head);
    return QStringLiteral("修改记录中没有这些校验值：%1。\r\n修改记录在记下它们之后被重写过。")
        .arg(heads.join(QStringLiteral("、")));
}

QString CalendarBookVerdictText(const std::optional<Verdict>& verdict) {
    const QString book = QStringLiteral("日历记录（%1）：").arg(Utf8(CalendarBookName()));
    if (!verdict) return book + QStringLiteral("没有日历记录文件，没有要校验的修改记录。");
    return book + VerdictText(*verdict);
}

bool CheckHistory(QWidget* owner, RecordStore& store, const std::function<void(const QString&)>& busy) {
    std::optional<Verdict> verdict;
    std::optional<Verdict> bookVerdict;
    // Starts true so that, when the store's own check fails and the book is never read, the error
    // is not blamed on the book.
    bool bookRead = true;
    {
        if (busy) busy(QStringLiteral("正在校验修改记录……"));
        BusyPointer pointer;
        verdict = Verify(store);
        if (verdict) bookRead = VerifyCalendarBook(bookVerdict);
        // Clears the status text; the block's end then destroys the pointer, before any box is
        // shown.
        if (busy) busy({});
    }
    if (!verdict || !bookRead) {
        ui::OwnedMessageBox(owner,
                            QStringLiteral("无法读取%1修改记录（错误 %2）：%3")
                                .arg(verdict ? QStringLiteral("日历记录的") : QString())
                                .arg(LastErrorCode())
                                .arg(ui::FromGbk(LastErrorMessage())),
                            kTitle, ui::Buttons::Ok, ui::Icon::Error);
        return false;
    }
    // Intact only when the store's history is intact and the book is either absent or intact; this
    // picks both the icon and the result.
    const bool intact = verdict->intact() && (!bookVerdict || bookVerdict->intact());
    ui::OwnedMessageBox(owner,
                        VerdictText(*verdict) + QStringLiteral("\r\n\r\n") + CalendarBookVerdictText(bookVerdict),
                        kTitle, ui::Buttons::Ok, intact ? ui::Icon::Information : ui::Icon::Exclamation);
    return intact;
}

} // namespace qs::history
