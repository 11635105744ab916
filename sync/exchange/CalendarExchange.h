#pragma once
// The calendar book (calendar/core/CalendarBook.h) carried through the sync
// folder beside the work log: the same exchange over the book's own record
// file and history, in a file of its own per machine
// (`qingsong-<machine id>.calendar.qslog`, which a reader of the work log's
// files passes over). A mark is named by what it marks (MarkRecordId), so
// two machines that mark one day while apart hold one mark of it, and
// differing values are a conflict like any other.
//
// The book joins at its first exchange, the work log having joined the
// folder: its marks get their ids then, in one 同步 entry of its history.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sync/exchange/Exchange.h"

namespace qs::sync {

// Book::name of the calendar book.
inline constexpr char kCalendarBookName[] = "calendar";

Book CalendarBookCarried();

// The book's exchange. Each call opens the book's file afresh (making an
// empty book when there is none) and closes it again: the windows keep books
// of their own open on the file, which read it again when it changed. What
// the exchange knows stays from one call to the next, as the work log's
// Exchange keeps it: the fold of the book's history (beside it in
// `<book>.sync-fold` too, for the next process), where each machine's file
// in the folder was read to, and which files were there (a file gone is
// told). A book whose history is no longer the one folded (put back from a
// copy) is taken up anew, every file read again from its start.
class CalendarExchange {
public:
    CalendarExchange(std::filesystem::path programFolder, std::string accountPassword, std::string bookPath);
    ~CalendarExchange();
    CalendarExchange(CalendarExchange&&) noexcept;
    CalendarExchange& operator=(CalendarExchange&&) noexcept;

    ExchangeReport run();
    std::vector<ConflictView> openConflicts();
    bool resolve(const ConflictView& conflict, Side side);
    bool resolve(const ConflictView& conflict, const std::string& value);
    const Outcome& lastOutcome() const { return outcome_; }

private:
    template <typename Action>
    bool withBook(Action action);

    std::filesystem::path programFolder_;
    std::string password_;
    std::string bookPath_;
    Outcome outcome_;
    // Open on the book during a call only; the exchange refers to it.
    std::unique_ptr<RecordStore> store_;
    std::unique_ptr<Exchange> exchange_;
};

} // namespace qs::sync
