/*
 * Carries the calendar book through the sync folder beside the work log. CalendarBookCarried
 * describes the book's file format and how its marks are named. CalendarExchange keeps one
 * Exchange over one RecordStore for its whole life. Each public call goes through withBook, which
 * opens the book file, runs the call on the exchange, copies the exchange's outcome and closes the
 * file again.
 */
#include "sync/exchange/CalendarExchange.h"

#include "calendar/core/CalendarBook.h"
#include "history/core/History.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "store/StoreErrors.h"
#include "store/Vocabulary.h"

namespace qs::sync {

Book CalendarBookCarried() {
    Book book;
    book.name = kCalendarBookName;
    book.format.suffix = ".calendar.qslog";
    book.format.magic = std::string("qs-cal\x01\n", 8);
    book.format.sealedFor = "qingsong-sync calendar ";
    book.dayField = std::string(calendarbook::kFields[calendarbook::field::Date].name);
    // The identity is ignored, so a mark's id comes from its values alone: two machines holding
    // the same values get the same id.
    book.joinedId = [](std::int64_t, const history::RecordTexts& values) { return calendar::MarkRecordId(values); };
    book.describe = [](const history::RecordTexts& values) { return calendar::MarkKindText(values); };
    // Makes the exchange's ready() write the joining entry at the first exchange with the calendar
    // book, not at Join().
    book.joinsAtExchange = true;
    return book;
}

CalendarExchange::CalendarExchange(std::filesystem::path programFolder, std::string accountPassword,
                                   std::string bookPath)
    : programFolder_(std::move(programFolder)), password_(std::move(accountPassword)), bookPath_(std::move(bookPath)),
      store_(std::make_unique<RecordStore>()) {}
CalendarExchange::~CalendarExchange() = default;
CalendarExchange::CalendarExchange(CalendarExchange&&) noexcept = default;
CalendarExchange& CalendarExchange::operator=(CalendarExchange&&) noexcept = default;

// Runs `action` on the book's exchange with the book opened now; false when
// the book cannot be opened (outcome_ says why).
template <typename Action>
bool CalendarExchange::withBook(Action action) {
    // Cleared first, so that a failure from an earlier call is not reported again.
    outcome_ = {};
    // The book is made when there is none; a file that is not a calendar
    // book is refused here.
    int error = 0;
    if (!calendar::OpenBookFile(*store_, bookPath_, error)) {
        outcome_ = {Problem::RecordsFailed, StoreError(error)};
        return false;
    }
    // Built once, on the first call that opens the book; it refers to *store_, which stays the
    // same object across calls and is only reopened.
    if (!exchange_) exchange_ = std::make_unique<Exchange>(*store_, programFolder_, password_, CalendarBookCarried());
    action(*exchange_);
    outcome_ = exchange_->lastOutcome();
    store_->Close();
    return true;
}

ExchangeReport CalendarExchange::run() {
    ExchangeReport report;
    // When the book cannot be opened, the report carries outcome_.
    if (!withBook([&](Exchange& exchange) { report = exchange.run(); })) report.outcome = outcome_;
    return report;
}

std::vector<ConflictView> CalendarExchange::openConflicts() {
    std::vector<ConflictView> views;
    withBook([&](Exchange& exchange) { views = exchange.openConflicts(); });
    return views;
}

bool CalendarExchange::resolve(const ConflictView& conflict, Side side) {
    bool done = false;
    // Also false when the book cannot be opened; lastOutcome() then tells which.
    withBook([&](Exchange& exchange) { done = exchange.resolve(conflict, side); });
    return done;
}

bool CalendarExchange::resolve(const ConflictView& conflict, const std::string& value) {
    bool done = false;
    withBook([&](Exchange& exchange) { done = exchange.resolve(conflict, value); });
    return done;
}

} // namespace qs::sync
