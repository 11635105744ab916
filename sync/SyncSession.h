#pragma once
// Syncing for the windows: the settings of the program folder, the one
// exchange of this run (sync/exchange/Exchange.h) on the shared store, then
// the calendar book's (sync/exchange/CalendarExchange.h), and when exchanges
// run: at the start, after each change of the work log (its history's head
// moved) or of the calendar book (its file written), when the sync folder
// changes (a file watcher) and every minute (the watcher misses changes on
// network and FUSE folders).
//
// The account password is handed over at login and kept for the run only,
// in memory; the folder's key (Argon2id, most of a second) is derived once
// per run and folder, on a thread of its own, before the first exchange.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sync/exchange/CalendarExchange.h"
#include "sync/exchange/Exchange.h"

class QFileSystemWatcher;
class QTimer;

namespace qs::sync {

class SyncSession : public QObject {
    Q_OBJECT

public:
    // The account password of this run (UTF-8), from the login window.
    static void SetAccountPassword(std::string password);
    static bool HasAccountPassword();

    // `canExchange` says whether an exchange may change the records now (the
    // user is not typing a record, no window is asking something).
    SyncSession(QObject* parent, std::function<bool()> canExchange);
    ~SyncSession() override;

    // The sync folder and this machine, when syncing is on.
    std::optional<SyncSettings> settings() const;
    // This machine's name, also while syncing is off ("" before it was named).
    std::string machineName() const;

    // Joins `folder` as `name` with the account password (the run's, or the
    // one given now, kept for the run once the folder took it), then exchanges.
    Outcome join(const QString& folder, const QString& name, const std::string& password = {});
    Outcome leave();

    // One exchange now, on the work log (made current for it). Nothing when
    // syncing is off or the work log is not open.
    std::optional<ExchangeReport> exchangeNow();
    // An exchange as soon as `canExchange` allows it.
    void requestExchange();

    const std::optional<ExchangeReport>& lastReport() const { return lastReport_; }
    std::vector<ConflictView> openConflicts();
    bool resolve(const ConflictView& conflict, Side side);

signals:
    // After every exchange; lastReport() holds what it did.
    void exchanged();
    // Syncing was turned on or off, or moved to another folder.
    void settingsChanged();

private:
    void followSettings();
    void deriveKeyThenExchange();
    void runWhenAllowed();
    void checkForChange();
    Exchange* exchange();
    CalendarExchange& calendarExchange();
    template <typename Action>
    auto onWorkLog(Action action) -> std::optional<decltype(action())>;

    std::function<bool()> canExchange_;
    std::unique_ptr<Exchange> exchange_;
    std::unique_ptr<CalendarExchange> calendarExchange_; // kept as exchange_ is
    std::optional<SyncSettings> settings_;
    std::optional<ExchangeReport> lastReport_;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* fallback_ = nullptr; // every minute
    QTimer* soon_ = nullptr;     // a requested exchange, retried while not allowed
    QTimer* changes_ = nullptr;  // looks at the history's head
    std::string headSeen_;
    std::string bookSeen_;  // the calendar book's file as the last exchange left it
    bool deriving_ = false; // the key's thread runs
};

// How the windows word an outcome and the notices of an exchange.
QString ReportText(const ExchangeReport& report);

} // namespace qs::sync
