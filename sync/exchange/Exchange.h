#pragma once
// The work log carried through the sync folder: joining a folder, leaving
// it, and one exchange (the others' changes applied, this machine's own
// published), with the conflicts they leave and the user's choice in each.
//
// Everything the merge knows lives in the work log's change history
// (history/core/History.h), written in the same commit as the records it
// concerns:
// - every record has an id that is the same on every machine (a random one
//   in its addition's entry, "uid"; the records that were there before the
//   log joined a folder get theirs at joining, in one 同步 entry that lists
//   them, derived from each record's identity and values so that two copies
//   of one file that join give their records the same ids);
// - a change made on this machine (录入, 打卡, 补录, 导入, 撤销, 重做) is a
//   message of this machine whose sequence, stamp and what it had seen
//   follow from its place in the history, so the messages published are
//   worked out from the history alone, the same after every restart;
// - every message of another machine that is applied is a change of its
//   own, with an entry of source 同步 that names the machine and holds the
//   message, also when the fields it changed were already changed later
//   (an entry without a change of records).
// So nothing can be applied without being noted, nor noted without being
// applied, whatever stops the program.
//
// The calls act on the store's current file, which must be the book the
// exchange carries (the work log unless a Book says otherwise), as the
// history's writes do.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/core/Entry.h"
#include "store/RecordStore.h"
#include "sync/core/Machine.h"
#include "sync/core/Merge.h"
#include "sync/core/Outcome.h"
#include "sync/core/SyncFolder.h"

namespace qs::sync {

// The record file an exchange carries: the work log (as it is by default),
// or another book with a history of its own, which has a file of its own
// per machine in the folder and names its records its own way.
struct Book {
    std::string name; // "" for the work log
    LogFormat format; // its files in the folder
    // The field whose day a conflict names.
    std::string dayField = "上班日期";
    // The id of a record the file held before it joined the folder, from its
    // identity and values; "" keeps the record on this machine. Unset: an id
    // from both, the same for the same record in two copies of one file.
    std::function<std::string(std::int64_t identity, const history::RecordTexts& values)> joinedId;
    // What a record is, in a word or two ("请假"); unset: nothing.
    std::function<std::string(const history::RecordTexts& values)> describe;
    // The book joins at its first exchange (its ids given then), the work
    // log having joined the folder.
    bool joinsAtExchange = false;
};

// The file in the program folder that names the sync folder (beside
// `sync-machine`, kMachineFileName). Without it the log is not synced.
inline constexpr char kSettingsFileName[] = "sync-folder";

struct SyncSettings {
    std::filesystem::path folder;
    Machine machine;
};

// The settings of the program folder: nothing when syncing is off (or the
// file cannot be read: `outcome` then says so).
std::optional<SyncSettings> ReadSettings(const std::filesystem::path& programFolder, Outcome& outcome);

// Joins the sync folder: names this machine (once: a machine named before
// keeps its name), opens the folder's key with the account password (makes
// it in an empty folder; another password than the folder's is refused),
// gives ids to the records already in the log (one 同步 entry) and writes
// the settings. Joining again (another folder) keeps the machine and the
// ids. The first exchange follows with Exchange::run.
Outcome Join(RecordStore& store, const std::filesystem::path& programFolder, const std::filesystem::path& folder,
             const std::string& machineName, const std::string& accountPassword);
// Turns syncing off: the settings go; the history, the ids and this
// machine's file in the folder stay (joining again goes on from them).
Outcome Leave(const std::filesystem::path& programFolder);

// Which value of a conflict the user keeps.
enum class Side { First, Second };

// A conflict as a window shows it: the two changes side by side with the
// machine that made each, its moment and source, and the record.
struct ConflictView {
    Conflict conflict;
    int recordNumber = 0;     // the record's number now; 0 when it is not in the log (removed)
    std::string workDate;     // the record's 上班日期, "2026-12-13", or ""
    std::string field;        // the field's name (UTF-8), as the history names it
    std::string firstMachine; // the machines' names
    std::string secondMachine;
    std::string firstMoment; // local time, "2026-12-13 09:05:03"
    std::string secondMoment;
    // The conflict is about the record's removal (field kRemovedField): one
    // side removed it ("1"), the other brought it back or kept it ("").
    bool removal = false;
    std::string book; // Book::name of the book it is in
    std::string mark; // Book::describe of the record, or ""
};

// What one exchange did, in numbers and in the user's words.
struct ExchangeReport {
    Outcome outcome;           // the first failure (the exchange goes as far as it can)
    std::size_t applied = 0;   // the other machines' changes applied
    std::size_t published = 0; // this machine's changes written to the folder now
    std::size_t waiting = 0;   // changes read that wait for one that has not arrived
    std::vector<ConflictView> newConflicts;
    std::size_t openConflicts = 0; // all the conflicts still to choose
    // Plain Chinese, one sentence each: a conflict copy merged, a file cut
    // short, a damaged file, a file under another password, a machine's file
    // gone, a machine id used by two program folders.
    std::vector<std::string> notices;
};

class Exchange {
public:
    // The exchange of the log in the store's current file, with the settings
    // of `programFolder`. The key is derived from the account password once
    // per process and folder (Argon2id is slow by design) and kept; the
    // password itself serves only keys of files sealed under another salt.
    Exchange(RecordStore& store, std::filesystem::path programFolder, std::string accountPassword);
    // The same for another book in the store's current file.
    Exchange(RecordStore& store, std::filesystem::path programFolder, std::string accountPassword, Book book);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // One exchange: the folder read, the others' changes applied to the
    // log (each a durable change with its 同步 entry), then this machine's
    // changes since the last publish written to its own file. The merge's
    // clock follows the moments of the history's entries, so that the
    // messages worked out again after a restart are those published;
    // `wallNow` (milliseconds since 1970, 0: the system's) is not used yet.
    ExchangeReport run(std::int64_t wallNow = 0);

    // The conflicts no choice (nor later change of their field) has settled.
    std::vector<ConflictView> openConflicts();

    // Settles a conflict on every machine with the value of one side, or a
    // value the user typed: a change of the record's field (source 录入),
    // published at the next exchange. A removal kept removes the record; a
    // change kept over a removal brings the record back. False, with
    // `outcome` or the store's last error, when nothing was written.
    bool resolve(const ConflictView& conflict, Side side);
    bool resolve(const ConflictView& conflict, const std::string& value);

    // Every record of the log with its id, by id: its number now.
    std::map<RecordId, int> recordIds();

    // The name of a machine the folder knows ("" when none).
    std::string machineName(const MachineId& machine) const;
    const Outcome& lastOutcome() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace qs::sync
