#include "sync/SyncSession.h"

#include <QFileSystemWatcher>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "history/core/History.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs::sync {
namespace {

RecordStore& store() { return RecordStore::Shared(); }

std::string& accountPassword() {
    static std::string password;
    return password;
}

constexpr int kFallbackMs = 60 * 1000;
constexpr int kRetryMs = 2 * 1000;
constexpr int kChangeLookMs = 3 * 1000;

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The calendar book's file as it is: its size and when it was written.
std::string BookState() {
    std::error_code error;
    const std::filesystem::path path = CalendarBookPath();
    const auto size = std::filesystem::file_size(path, error);
    if (error) return {};
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return {};
    return std::to_string(size) + ":" + std::to_string(written.time_since_epoch().count());
}

// The calendar book's exchange told with the work log's: the figures added,
// the book's notices named as its, the first failure.
void Add(ExchangeReport& report, ExchangeReport book) {
    if (report.outcome.ok()) report.outcome = book.outcome;
    report.applied += book.applied;
    report.published += book.published;
    report.waiting += book.waiting;
    report.openConflicts += book.openConflicts;
    for (ConflictView& conflict : book.newConflicts) report.newConflicts.push_back(std::move(conflict));
    for (const std::string& notice : book.notices) report.notices.push_back("日历记录：" + notice);
}

} // namespace

void SyncSession::SetAccountPassword(std::string password) { accountPassword() = std::move(password); }
bool SyncSession::HasAccountPassword() { return !accountPassword().empty(); }

SyncSession::SyncSession(QObject* parent, std::function<bool()> canExchange)
    : QObject(parent), canExchange_(std::move(canExchange)) {
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SyncSession::requestExchange);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &SyncSession::requestExchange);
    fallback_ = new QTimer(this);
    fallback_->setInterval(kFallbackMs);
    connect(fallback_, &QTimer::timeout, this, &SyncSession::requestExchange);
    soon_ = new QTimer(this);
    soon_->setSingleShot(true);
    connect(soon_, &QTimer::timeout, this, &SyncSession::runWhenAllowed);
    changes_ = new QTimer(this);
    changes_->setInterval(kChangeLookMs);
    connect(changes_, &QTimer::timeout, this, &SyncSession::checkForChange);
    followSettings();
}

SyncSession::~SyncSession() = default;

std::optional<SyncSettings> SyncSession::settings() const { return settings_; }

std::string SyncSession::machineName() const {
    if (settings_) return settings_->machine.name;
    Outcome outcome;
    const std::optional<Machine> machine = ReadMachine(ProgramDirectory(), outcome);
    return machine ? machine->name : std::string();
}

// The settings read again: the watcher and the timers follow them, and the
// first exchange is asked for.
void SyncSession::followSettings() {
    Outcome outcome;
    const std::optional<SyncSettings> now = ReadSettings(ProgramDirectory(), outcome);
    const bool moved = !now || !settings_ || now->folder != settings_->folder;
    settings_ = now;
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    if (!settings_) {
        exchange_.reset();
        calendarExchange_.reset();
        fallback_->stop();
        changes_->stop();
        soon_->stop();
        return;
    }
    if (moved) {
        exchange_.reset();
        calendarExchange_.reset();
    }
    watcher_->addPath(QString::fromStdString(settings_->folder.string()));
    fallback_->start();
    changes_->start();
    deriveKeyThenExchange();
}

// Argon2id takes most of a second: the folder's key is derived on a thread
// of its own by an exchange on a store with no file open, which stops once
// the key is derived and kept for the process (the exchange keeps the keys
// it derived, per folder and password, whatever store it runs on). The
// first exchange follows on the window's thread and finds the key made.
void SyncSession::deriveKeyThenExchange() {
    if (accountPassword().empty()) {
        requestExchange();
        return;
    }
    deriving_ = true;
    QThread* thread =
        QThread::create([programFolder = std::filesystem::path(ProgramDirectory()), password = accountPassword()] {
            RecordStore noFile;
            Exchange keyOnly(noFile, programFolder, password);
            (void)keyOnly.recordIds();
        });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this] {
        deriving_ = false;
        requestExchange();
    });
    thread->start();
}

void SyncSession::requestExchange() {
    if (settings_ && !soon_->isActive()) soon_->start(0);
}

void SyncSession::runWhenAllowed() {
    if (!settings_) return;
    if (deriving_ || (canExchange_ && !canExchange_())) {
        soon_->start(kRetryMs);
        return;
    }
    exchangeNow();
}

// The work log's history moved (a record written, a punch, an undo), or
// the calendar book was written (a leave mark): the change goes out with an
// exchange.
void SyncSession::checkForChange() {
    if (BookState() != bookSeen_) {
        requestExchange();
        return;
    }
    const std::optional<std::string> head = onWorkLog([]() -> std::string {
        const std::optional<history::Head> at = history::ReadHead(store());
        return at ? std::to_string(at->entries) + at->hash : std::string();
    });
    if (!head || head->empty() || *head == headSeen_) return;
    requestExchange();
}

// Runs `action` with the work log current, and gives the cursor back to the
// file that was current. Nothing when the work log is not open.
template <typename Action>
auto SyncSession::onWorkLog(Action action) -> std::optional<decltype(action())> {
    RecordStore& records = store();
    const std::string before = records.CurrentFilePath();
    if (!records.MakeCurrent(WorkLogFilePath())) {
        if (!before.empty()) records.MakeCurrent(before);
        return std::nullopt;
    }
    // The windows write through the cursor: it stays on the record it was
    // on, wherever records added or removed moved it (when that record went,
    // on its number or the last).
    const int at = records.RecordNumber();
    const std::int64_t held = at > 0 ? records.RecordIdentity(at) : 0;
    auto result = action();
    if (at > 0) {
        const int now = held != 0 ? records.RecordNumberOf(held) : 0;
        const int count = records.RecordCount();
        const int target = now > 0 ? now : std::min(at, count);
        if (target > 0 && records.RecordNumber() != target) records.GoTo(target);
    }
    if (!before.empty()) records.MakeCurrent(before);
    return result;
}

Exchange* SyncSession::exchange() {
    if (!exchange_) exchange_ = std::make_unique<Exchange>(store(), ProgramDirectory(), accountPassword());
    return exchange_.get();
}

CalendarExchange& SyncSession::calendarExchange() {
    if (!calendarExchange_)
        calendarExchange_ =
            std::make_unique<CalendarExchange>(ProgramDirectory(), accountPassword(), CalendarBookPath());
    return *calendarExchange_;
}

std::optional<ExchangeReport> SyncSession::exchangeNow() {
    soon_->stop();
    if (!settings_) return std::nullopt;
    std::optional<ExchangeReport> report = onWorkLog([this] {
        store().FlushAllCaches();
        ExchangeReport done = exchange()->run();
        const std::optional<history::Head> at = history::ReadHead(store());
        headSeen_ = at ? std::to_string(at->entries) + at->hash : std::string();
        return done;
    });
    if (!report) return std::nullopt;
    // The book's exchange would fail as the work log's did: it waits for the next.
    if (report->outcome.ok()) Add(*report, calendarExchange().run());
    // Seen also when the exchange failed, as the work log's head is: the
    // minute's exchange tries again.
    bookSeen_ = BookState();
    lastReport_ = report;
    emit exchanged();
    return report;
}

Outcome SyncSession::join(const QString& folder, const QString& name, const std::string& password) {
    const std::string used = password.empty() ? accountPassword() : password;
    std::optional<Outcome> joined = onWorkLog([&] {
        store().FlushAllCaches();
        return Join(store(), ProgramDirectory(), folder.toStdString(), name.toStdString(), used);
    });
    if (!joined) joined = Outcome{Problem::MachineFileFailed, WorkLogFilePath()};
    exchange_.reset();
    calendarExchange_.reset();
    if (joined->ok()) {
        // A password typed here serves the rest of the run.
        accountPassword() = used;
        followSettings();
        emit settingsChanged();
    }
    return *joined;
}

Outcome SyncSession::leave() {
    const Outcome left = Leave(ProgramDirectory());
    followSettings();
    lastReport_.reset();
    emit settingsChanged();
    return left;
}

std::vector<ConflictView> SyncSession::openConflicts() {
    if (!settings_) return {};
    std::vector<ConflictView> conflicts =
        onWorkLog([this] { return exchange()->openConflicts(); }).value_or(std::vector<ConflictView>{});
    for (ConflictView& conflict : calendarExchange().openConflicts()) conflicts.push_back(std::move(conflict));
    return conflicts;
}

bool SyncSession::resolve(const ConflictView& conflict, Side side) {
    const std::optional<bool> done =
        conflict.book == kCalendarBookName ? std::optional(calendarExchange().resolve(conflict, side)) : onWorkLog([&] {
            store().FlushAllCaches();
            return exchange()->resolve(conflict, side);
        });
    if (!done || !*done) return false;
    // The choice is a change of its own: it goes out at once.
    exchangeNow();
    return true;
}

QString ReportText(const ExchangeReport& report) {
    QStringList lines;
    if (!report.outcome.ok())
        lines << fromUtf8(Text(report.outcome));
    else if (report.applied == 0 && report.published == 0)
        lines << QStringLiteral("已同步，没有新的修改。");
    else
        lines << QStringLiteral("已同步：收到 %1 处修改，送出 %2 处修改。").arg(report.applied).arg(report.published);
    if (report.waiting > 0)
        lines << QStringLiteral("还有 %1 处修改要等其他电脑的文件送到后才能合并。").arg(report.waiting);
    if (report.openConflicts > 0)
        lines << QStringLiteral("有 %1 处冲突等你选择，请打开“同步冲突”。").arg(report.openConflicts);
    for (const std::string& notice : report.notices) lines << fromUtf8(notice);
    return lines.join(u'\n');
}

} // namespace qs::sync
