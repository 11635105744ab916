#include "sync/exchange/Exchange.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "crypto/Sha256.h"
#include "files/SafeFile.h"
#include "history/core/History.h"
#include "store/StoreErrors.h"
#include "store/Utf8.h"
#include "store/Vocabulary.h"
#include "sync/core/Hex.h"
#include "sync/core/SyncFolder.h"
#include "sync/core/SyncKey.h"
#include "sync/exchange/FoldEntry.h"
#include "sync/exchange/Snapshot.h"

namespace qs::sync {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr char kFolderLine[] = "folder=";
// What a message carries as its source when it gives the records a log
// held before it joined the folder.
constexpr char kJoinSource[] = "起始";

// "2026-12-13T09:05:03+08:00" in milliseconds since 1970; 0 when it does not read.
std::int64_t ReadWall(const std::string& moment) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, offsetHours = 0, offsetMinutes = 0;
    char sign = '+';
    if (std::sscanf(moment.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &year, &month, &day, &hour, &minute, &second,
                    &sign, &offsetHours, &offsetMinutes) != 9)
        return 0;
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    const std::int64_t offset = (offsetHours * 60 + offsetMinutes) * 60 * (sign == '-' ? -1 : 1);
    return (static_cast<std::int64_t>(::timegm(&parts)) - offset) * 1000;
}

// ReadWall, the moment read last kept: the entries of one commit share
// their moment, and a merge folds thousands of them in a row.
std::int64_t WallOf(const std::string& moment) {
    thread_local std::string lastMoment;
    thread_local std::int64_t lastWall = 0;
    if (moment != lastMoment) {
        lastWall = ReadWall(moment);
        lastMoment = moment;
    }
    return lastWall;
}

std::string LocalText(std::int64_t wall) {
    const time_t seconds = static_cast<time_t>(wall / 1000);
    tm parts{};
    if (!::localtime_r(&seconds, &parts)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string Sha256Hex(std::string_view text) {
    Sha256 hash;
    hash.add(text);
    return hash.hexDigest();
}

// The id a record that was there before its log joined a folder gets: the
// same for the same record in two copies of one file.
RecordId JoinedId(std::int64_t identity, const history::RecordTexts& values) {
    return Sha256Hex("qingsong-record " + std::to_string(identity) + " " + history::ValuesDigest(values)).substr(0, 32);
}

std::string ValueOf(const history::RecordTexts& texts, const std::string& field) {
    for (const history::FieldText& text : texts)
        if (text.field == field) return text.value;
    return {};
}

void Overlay(history::RecordTexts& values, const std::string& field, const std::string& value) {
    auto found =
        std::find_if(values.begin(), values.end(), [&](const history::FieldText& text) { return text.field == field; });
    if (found != values.end())
        found->value = value;
    else
        values.push_back({field, value});
}

void Overlay(history::RecordTexts& values, const history::RecordTexts& changes) {
    for (const history::FieldText& change : changes) Overlay(values, change.field, change.value);
}

std::string NoticeText(const FileNotice& notice, const std::string& machine) {
    const std::string who = machine.empty() ? notice.file : "“" + machine + "”的同步文件";
    switch (notice.note) {
        case FileNote::Copy:
            return "同步文件夹里有" + who + "的一个副本（" + notice.file + "），其中的修改已经合并，副本可以删除";
        case FileNote::TornTail:
            return who + "还没有复制完整，已读取完整的部分，其余的下次同步时再读";
        case FileNote::Damaged:
            return who + "有一部分已损坏，已读取损坏之前的部分";
        case FileNote::OtherPassword:
            return who + "是用另一个账户密码加密的，没有读取";
        case FileNote::Gone:
            return who + "不在同步文件夹里了，本机已经读到的修改都还在";
    }
    return {};
}

// The keys derived in this process, by the key file's bytes and the
// password's digest: Argon2id once per folder and password.
struct KeyCache {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, SyncKey> keys;
};
KeyCache& Keys() {
    static KeyCache cache;
    return cache;
}

std::optional<SyncKey> KeyOf(const fs::path& folder, const std::string& password, Outcome& outcome) {
    std::ifstream in(folder / kKeyFileName, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto name = std::pair(bytes, Sha256Hex(password));
    KeyCache& cache = Keys();
    std::lock_guard lock(cache.mutex);
    if (!bytes.empty())
        if (auto found = cache.keys.find(name); found != cache.keys.end()) return found->second;
    std::optional<SyncKey> key = OpenSyncKey(folder, password, outcome);
    if (!key) return key;
    std::ifstream again(folder / kKeyFileName, std::ios::binary);
    if (again)
        cache
            .keys[{std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), name.second}] =
            *key;
    return key;
}

// The sync part of a 同步 entry that applies a message, as
// json{{"message", <bytes in hexadecimal>}}.dump() writes it (hexadecimal
// needs no escape), without building the JSON.
constexpr std::string_view kMessageHead = "{\"message\":\"", kMessageTail = "\"}";

std::string MessageSync(std::string_view bytes) {
    std::string text;
    text.reserve(kMessageHead.size() + bytes.size() * 2 + kMessageTail.size());
    text += kMessageHead;
    AppendHex(text, bytes);
    text += kMessageTail;
    return text;
}

// Whether `sync` is the sync part MessageSync writes of the message `hex`.
bool HoldsMessage(std::string_view sync, std::string_view hex) {
    return sync.size() == kMessageHead.size() + hex.size() + kMessageTail.size() && sync.starts_with(kMessageHead) &&
           sync.ends_with(kMessageTail) && sync.substr(kMessageHead.size(), hex.size()) == hex;
}

// Whether a head line is that of the entry numbered `number` a history
// write gives `write`: of source 同步, the write's action, and its record
// where the write names it.
bool IsEntryOf(const history::HeadLine& head, const history::SyncedWrite& write, std::int64_t number) {
    using history::Action;
    using Kind = RecordStore::RecordWrite::Kind;
    if (head.number != number || head.source != history::SourceKind::Synced) return false;
    if (!write.write) return head.action == Action::Note && head.identity == 0;
    const Kind kind = write.write->kind;
    if (head.action != (kind == Kind::Add ? Action::Add : kind == Kind::Modify ? Action::Modify : Action::Remove))
        return false;
    return kind == Kind::Add || write.write->addedBy || head.identity == write.write->identity;
}

history::Source SyncedSource(const std::string& machine, json sync) {
    history::Source source(history::SourceKind::Synced);
    source.machine = machine;
    source.sync = sync.dump();
    return source;
}

std::optional<bool> HasJoined(RecordStore& store) {
    const std::optional<std::vector<history::Entry>> entries = history::ReadAll(store);
    if (!entries) return std::nullopt;
    for (const history::Entry& entry : *entries)
        if (entry.source.kind == history::SourceKind::Synced && entry.source.sync.find("\"join\"") != std::string::npos)
            return true;
    return false;
}

// Gives ids to the records in the store's current file, in one 同步 entry
// that lists them: what joining a folder does to a book. Of two records
// given one id the later keeps it.
bool NoteJoin(RecordStore& store, const Book& book, const std::string& machineName) {
    const std::vector<FieldDefinition> fields = store.Fields();
    json records = json::array();
    std::map<RecordId, std::size_t> listed;
    if (!store.ReadAll([&](const RecordStore::RecordRead& read) {
            if (read.code != err::kNone) return true;
            const std::int64_t identity = store.RecordIdentity(read.recordNumber);
            const history::RecordTexts texts = history::TextsOf(fields, read.values);
            const RecordId uid = book.joinedId ? book.joinedId(identity, texts) : JoinedId(identity, texts);
            if (!IsId(uid)) return true;
            json values = json::array();
            for (const history::FieldText& text : texts) values.push_back(json::array({text.field, text.value}));
            json record = {{"identity", identity}, {"uid", uid}, {"values", values}};
            if (auto seen = listed.find(uid); seen != listed.end())
                records[seen->second] = std::move(record);
            else
                listed[uid] = records.size(), records.push_back(std::move(record));
            return true;
        }))
        return false;
    return history::Note(store, SyncedSource(machineName, json{{"join", std::move(records)}}));
}

} // namespace

struct Exchange::State : FoldState {
    State(RecordStore& store, fs::path programFolder, std::string password, Book book)
        : store(store), programFolder(std::move(programFolder)), password(std::move(password)), book(std::move(book)) {}

    RecordStore& store;
    fs::path programFolder;
    std::string password;
    Book book;
    Outcome outcome;
    std::optional<SyncSettings> settings;
    std::unique_ptr<SyncFolder> folder;
    std::vector<FieldDefinition> fields;
    std::vector<std::string> fieldNames; // as the history names them

    // The merge as the history left it, folded entry by entry (FoldState),
    // and the snapshot of it: the sync key that seals it, whether this
    // process looked for it, and the entry the file on disk was folded up to.
    std::optional<SealKey> foldKey;
    bool snapshotTried = false;
    std::int64_t snapshotAt = 0;
    // Records brought back here since the last mend().
    std::set<RecordId> broughtBack;
    // Messages read that wait for one they had seen.
    std::map<MessageKey, Message> waiting;
    // While folding the entries an exchange wrote: the conflicts they made.
    std::vector<Conflict>* found = nullptr;

    void reset() {
        sync = SyncState();
        own.clear();
        sync.self = settings ? settings->machine.id : MachineId();
        folded = 0;
        foldedHash.clear();
        joined = false;
        records.clear();
        names.clear();
        broughtBack.clear();
        waiting.clear();
        snapshotAt = 0;
    }

    // Goes on from the snapshot, once per process, when nothing is folded
    // yet; catchUp() then checks it against the history.
    void takeSnapshot() {
        if (snapshotTried || folded > 0 || !foldKey || !settings || !store.HasCurrentFile()) return;
        snapshotTried = true;
        std::optional<FoldState> fold =
            ReadSnapshot(SnapshotPathOf(store.CurrentFilePath()), *foldKey, settings->machine.id);
        if (!fold) return;
        static_cast<FoldState&>(*this) = std::move(*fold);
        snapshotAt = folded;
    }

    // Writes the snapshot when folding what came since the last costs a
    // sixteenth of folding the whole history or more: a new change alone
    // does not rewrite it.
    void keepSnapshot() {
        if (!foldKey || folded <= snapshotAt || (folded - snapshotAt) * 16 < folded || !store.HasCurrentFile()) return;
        if (WriteSnapshot(SnapshotPathOf(store.CurrentFilePath()), *foldKey, *this)) snapshotAt = folded;
    }

    bool present(const RecordId& uid) const {
        const FoldRecords::Record* record = records.find(uid);
        return record && record->identified && store.RecordNumberOf(record->identity) != 0;
    }

    // Folds the history's entries not folded yet into the merge; from the
    // start when the history is no longer the one folded (a restore), and
    // then every machine's file is read again from its start for what the
    // restored records lack.
    bool catchUp(const std::vector<JournalEntry>* written = nullptr, MergePlan* plan = nullptr,
                 const std::vector<history::SyncedWrite>* writes = nullptr) {
        if (fields.empty()) {
            fields = store.Fields();
            fieldNames = history::FieldNamesOf(fields);
        }
        if (folded > 0) {
            JournalQuery query;
            query.fromNumber = folded;
            bool same = false;
            if (!store.ReadJournal(query, [&](const JournalRead& read) {
                    same = read.code == err::kNone && read.entry.number == folded &&
                           history::HashOf(read.entry.bytes) == foldedHash;
                    return false;
                }))
                return false;
            if (!same) {
                reset();
                if (folder) folder->startOver();
            }
        }
        // What this process has just written follows on from the entries
        // folded: folded from the bytes it wrote, not read back.
        if (written && !written->empty() && written->front().number == folded + 1 &&
            !(plan && writes && foldApplied(*written, *plan, *writes))) {
            for (const JournalEntry& entry : *written) foldStored(entry.number, err::kNone, entry.bytes);
            foldedAt(err::kNone, written->back().bytes);
        }
        JournalQuery query;
        query.fromNumber = folded + 1;
        std::optional<int> lastCode;
        std::string last;
        const bool read = store.ReadJournal(query, [&](const JournalRead& read) {
            foldStored(read.entry.number, read.code, read.entry.bytes);
            lastCode = read.code;
            last.assign(read.entry.bytes);
            return true;
        });
        if (lastCode) foldedAt(*lastCode, last);
        return read;
    }

    // Folds the entries an exchange has just written for `plan`, one 同步
    // entry for each of its steps in order, to what foldStored() makes of
    // them one by one, but takes the plan into the merge whole instead of
    // planning each message again, and takes what an entry tells from its
    // step and write where they tell the same (knownFromWrite): only the
    // others are read back. False, and nothing folded, when the entries are
    // not those (the history then begins with them, or the merge changed
    // since the plan was made).
    bool foldApplied(const std::vector<JournalEntry>& written, MergePlan& plan,
                     const std::vector<history::SyncedWrite>& writes) {
        if (written.empty() || written.size() != plan.steps.size() || writes.size() != plan.steps.size() ||
            plan.basedOn != sync.version || !plan.waiting.empty())
            return false;
        // By step: the record of its entry and the values the fold holds of
        // it (knownFromWrite), or its entry read back.
        std::vector<std::pair<std::int64_t, history::RecordTexts*>> known;
        known.reserve(written.size());
        std::vector<std::pair<std::size_t, FoldEntry>> read;
        for (std::size_t i = 0; i < written.size(); ++i) {
            const std::optional<history::HeadLine> head = history::ReadHeadLine(written[i].bytes);
            if (!head || !IsEntryOf(*head, writes[i], folded + 1 + static_cast<std::int64_t>(i))) return false;
            history::RecordTexts* held = nullptr;
            const bool fromWrite = knownFromWrite(head->action, writes[i], plan.steps[i], held);
            known.emplace_back(head->identity, held);
            if (fromWrite) continue;
            std::optional<FoldEntry> light = ReadFoldEntry(written[i].bytes);
            if (!light || light->entry.source.kind != history::SourceKind::Synced || light->whole || !light->message ||
                !HoldsMessage(writes[i].source.sync, *light->message))
                return false;
            read.emplace_back(i, std::move(*light));
        }
        // One write, one moment: its first entry's.
        const std::optional<FoldEntry> first = ReadFoldEntry(written.front().bytes);
        if (!first) return false;
        noteFound(plan.found);
        auto next = read.begin();
        for (std::size_t i = 0; i < plan.steps.size(); ++i) {
            const Step& step = plan.steps[i];
            const RecordId& uid = step.message.record;
            history::RecordTexts* held = nullptr;
            if (next != read.end() && next->first == i) {
                const history::Entry& entry = (next++)->second.entry;
                noteName(step.message.machine, entry.source.machine);
                held = tally(entry, uid);
            } else {
                noteName(step.message.machine, writes[i].source.machine);
                noteIdentity(known[i].first, uid);
                held = known[i].second;
            }
            overlay(held, uid, step.writes);
            if (step.message.machine == sync.self) own.push_back(step.message);
        }
        folded = written.back().number;
        foldedHash = history::HashOf(written.back().bytes);
        // Made on this state: taken (were it not, the fold starts over).
        if (!Accept(sync, std::move(plan), WallOf(first->entry.moment))) reset();
        return true;
    }

    // Whether the entry of `write` tells the fold nothing its step and write
    // do not, as tally() and noteName() take it: the machine's name as
    // written (UTF-8: an entry keeps other bytes replaced), and for a
    // modification no values of its own. The store changes only the fields
    // a modification gives, and its entry names only those that changed,
    // as the file names them; laid over values that hold each of those
    // fields already, they are overwritten by the step's own writes. (A
    // field of the file, once held, stays held while a plan is folded: an
    // addition's entry gives them all.) An addition's entry holds the
    // record as the store made it. `held`: a modification's values.
    bool knownFromWrite(history::Action action, const history::SyncedWrite& write, const Step& step,
                        history::RecordTexts*& held) {
        if (!IsUtf8(write.source.machine) || action == history::Action::Add) return false;
        if (action != history::Action::Modify) return true;
        FoldRecords::Record* record = records.find(step.message.record);
        if (!record || !record->held) return false;
        const history::RecordTexts& texts = record->values;
        const bool known = std::all_of(step.writes.begin(), step.writes.end(), [&](const FieldChange& change) {
            return change.field == kRemovedField ||
                   (std::find(fieldNames.begin(), fieldNames.end(), change.field) != fieldNames.end() &&
                    std::any_of(texts.begin(), texts.end(),
                                [&](const history::FieldText& text) { return text.field == change.field; }));
        });
        if (known) held = &record->values;
        return known;
    }

    // A machine's name as its latest entry gives it.
    void noteName(const MachineId& machine, const std::string& name) {
        if (name.empty()) return;
        auto [known, isNew] = names.try_emplace(machine, name);
        if (!isNew) known->second = name;
    }

    // Lays a message's writes over the values the fold holds of its record
    // (`held`, when tally() gave them); a removal leaves them as they were.
    void overlay(history::RecordTexts* held, const RecordId& uid, const std::vector<FieldChange>& writes) {
        for (const FieldChange& write : writes)
            if (write.field != kRemovedField) {
                if (!held) held = &records.values(uid);
                Overlay(*held, write.field, write.after);
            }
    }

    // Folds the entries from `folded` + 1 on, in a row, as they were read
    // or written (`code` the store's reading of each): the last one's hash
    // is worked out once they are all folded (foldedAt).
    void foldStored(std::int64_t number, int code, std::string_view bytes) {
        folded = number;
        if (code != err::kNone) return;
        if (std::optional<FoldEntry> light = ReadFoldEntry(bytes)) foldRead(*light, bytes);
    }
    void foldedAt(int code, std::string_view bytes) {
        foldedHash = code == err::kNone ? history::HashOf(bytes) : std::string();
    }

    // Folds an entry as fold() does, without decoding its whole JSON when
    // it is a change made here or another machine's message.
    void foldRead(FoldEntry& light, std::string_view bytes) {
        const history::Entry& entry = light.entry;
        // An addition that carries no id is named by its hash (foldLocal).
        if (entry.action == history::Action::Add && entry.uid.empty()) light.entry.hash = history::HashOf(bytes);
        if (entry.source.kind != history::SourceKind::Synced) return fold(entry);
        if (light.whole) {
            // A joining lists every record of the log: read as it is
            // written where it can be.
            if (std::optional<std::vector<JoinedRecord>> records = ReadJoin(bytes)) {
                if (!joined) foldJoin(entry, std::move(*records));
                return;
            }
            // The sync part as the whole decoding keeps it (an object; the
            // last of a key given twice), taken from the body parsed once.
            const json body = ReadJson(bytes.substr(bytes.find('\n') + 1));
            const auto source = body.is_object() ? body.find("source") : body.end();
            if (source == body.end() || !source->is_object()) return;
            if (const auto sync = source->find("sync"); sync != source->end() && sync->is_object())
                foldSync(entry, *sync, WallOf(entry.moment));
            return;
        }
        if (light.message) foldMessage(entry, *light.message, WallOf(entry.moment));
    }

    void fold(const history::Entry& entry) {
        using history::Action;
        using history::SourceKind;
        const std::int64_t wall = WallOf(entry.moment);
        if (entry.source.kind == SourceKind::Synced) {
            const json sync = json::parse(entry.source.sync, nullptr, false);
            if (sync.is_object()) foldSync(entry, sync, wall);
            return;
        }
        if (!joined || entry.source.kind == SourceKind::Opening || entry.action == Action::Note ||
            entry.action == Action::Start)
            return;
        foldLocal(entry, nullptr, wall);
    }

    // A 同步 entry by its sync part.
    void foldSync(const history::Entry& entry, const json& sync, std::int64_t wall) {
        if (const auto join = sync.find("join"); join != sync.end()) return foldJoin(entry, *join);
        if (const auto message = sync.find("message"); message != sync.end()) {
            if (message->is_string()) foldMessage(entry, message->get_ref<const std::string&>(), wall);
            return;
        }
        if (const auto choice = sync.find("choice"); choice != sync.end()) foldLocal(entry, &*choice, wall);
    }

    void foldJoin(const history::Entry& entry, const json& records) {
        if (!joined && records.is_array()) foldJoin(entry, JoinedRecords(records));
    }
    void foldJoin(const history::Entry& entry, std::vector<JoinedRecord> joining) {
        joined = true;
        records.reserve(records.size() + joining.size());
        for (JoinedRecord& record : joining) {
            if (!IsId(record.uid)) continue;
            std::vector<FieldChange> changes;
            changes.reserve(record.values.size());
            for (const history::FieldText& text : record.values) changes.push_back({text.field, "", text.value});
            FoldRecords::Record& known = records.identify(record.identity, record.uid);
            // Stamped before any change made anywhere (the clock's wall at 0):
            // the record as it was is the base every later change starts
            // from, never a change that wins over one made apart.
            own.push_back(RecordLocal(sync, 0, record.uid, std::move(changes), kJoinSource, entry.moment));
            known.held = true;
            known.values = std::move(record.values);
        }
    }

    void foldMessage(const history::Entry& entry, std::string_view encoded, std::int64_t wall) {
        const std::optional<std::string> bytes = FromHex(encoded);
        std::optional<Message> message = bytes ? Decode(*bytes) : std::nullopt;
        if (!message) return;
        noteName(message->machine, entry.source.machine);
        const RecordId uid = message->record;
        history::RecordTexts* held = tally(entry, uid);
        // This machine's own messages (merged back from its file) are kept
        // in `own` too.
        std::optional<Message> kept;
        if (message->machine == sync.self) kept = *message;
        std::vector<FieldChange> writes;
        std::vector<Conflict> conflicts;
        if (sync.waiting.empty()) {
            std::optional<AppliedAlone> applied = ApplyAlone(sync, std::move(*message), wall, asksChoice);
            if (!applied) return; // not applicable: the entry does not hold what was applied
            writes = std::move(applied->writes);
            conflicts = std::move(applied->found);
        } else {
            std::vector<Message> incoming;
            incoming.push_back(std::move(*message));
            MergePlan plan = PlanMerge(sync, std::move(incoming), asksChoice);
            if (plan.steps.empty()) return;
            plan.waiting.clear();
            writes = plan.steps.front().writes;
            conflicts = plan.found;
            Accept(sync, std::move(plan), wall);
        }
        // The values the record holds by the merge, also while it is removed
        // here (its entry then changes no record): what it comes back with.
        overlay(held, uid, writes);
        noteFound(conflicts);
        if (kept) own.push_back(std::move(*kept));
    }

    // While an exchange folds, the conflicts that ask for a choice, noted
    // in `found`. The merge keeps no pair of changes that asks for none
    // (asksChoice), so that looking for the open conflicts stays quick (two
    // copies of one file joining would make one for each record).
    void noteFound(const std::vector<Conflict>& conflicts) const {
        if (!found) return;
        for (const Conflict& conflict : conflicts)
            if (differs(conflict)) found->push_back(conflict);
    }

    // The record's identity and values as an entry leaves them: the values
    // when the entry gave them.
    history::RecordTexts* tally(const history::Entry& entry, const RecordId& uid) {
        using history::Action;
        FoldRecords::Record* record = noteIdentity(entry.identity, uid);
        if (!record || (entry.action != Action::Add && entry.action != Action::Modify)) return nullptr;
        record->held = true;
        if (entry.action == Action::Add)
            record->values = entry.after;
        else
            Overlay(record->values, entry.after);
        return &record->values;
    }

    // The record `uid` has the identity `identity` (none: nullptr).
    FoldRecords::Record* noteIdentity(std::int64_t identity, const RecordId& uid) {
        if (identity == 0 || uid.empty()) return nullptr;
        return &records.identify(identity, uid);
    }

    void foldLocal(const history::Entry& entry, const json* choice, std::int64_t wall) {
        using history::Action;
        RecordId uid;
        std::vector<FieldChange> changes;
        if (entry.action == Action::Add) {
            const FoldRecords::Record* restored =
                entry.source.restores ? records.ofIdentity(entry.source.restores) : nullptr;
            uid = restored             ? restored->uid
                  : !entry.uid.empty() ? entry.uid
                                       : Sha256Hex("qingsong-entry " + entry.hash).substr(0, 32);
            // A record brought back undoes its removal everywhere, and no
            // more: its fields keep what the merge holds (a change made
            // elsewhere while it was removed here included), and only one
            // the merge holds nothing for takes the value it came back
            // with. Here it came back as it was removed; mend() gives it
            // what the merge holds.
            if (const FoldRecords::Record* known = records.find(uid); known && known->identified) {
                changes.push_back({kRemovedField, kRemoved, ""});
                const std::map<std::string, std::string> held = FieldsOf(sync, uid);
                for (const history::FieldText& text : entry.after)
                    if (!held.contains(text.field)) changes.push_back({text.field, "", text.value});
                broughtBack.insert(uid);
            } else {
                for (const history::FieldText& text : entry.after) changes.push_back({text.field, "", text.value});
            }
        } else if (entry.action == Action::Modify || entry.action == Action::Remove) {
            if (const FoldRecords::Record* known = records.ofIdentity(entry.identity)) uid = known->uid;
            if (entry.action == Action::Remove)
                changes.push_back({kRemovedField, "", kRemoved});
            else
                for (std::size_t i = 0; i < entry.after.size(); ++i)
                    changes.push_back({entry.after[i].field,
                                       i < entry.before.size() ? entry.before[i].value : std::string(),
                                       entry.after[i].value});
        }
        if (choice && choice->is_object()) {
            if (uid.empty()) uid = choice->value("record", std::string());
            for (const json& pair : choice->value("fields", json::array())) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) continue;
                const std::string field = pair[0].get<std::string>();
                std::erase_if(changes, [&](const FieldChange& change) { return change.field == field; });
                changes.push_back({field, "", pair[1].get<std::string>()});
            }
        }
        if (!IsId(uid) || changes.empty()) return;
        tally(entry, uid);
        const std::string source =
            choice ? history::SourceName(history::SourceKind::Typed) : history::SourceName(entry.source.kind);
        own.push_back(RecordLocal(sync, wall, uid, std::move(changes), source, entry.moment));
    }

    // Applies a plan's steps to the work log, each a write with its 同步
    // entry, in one commit, and folds them. A step of a record that an
    // earlier step of the plan added (or brought back) names that one's
    // write, as the record's identity is given only as it is written.
    bool apply(MergePlan plan) {
        using Kind = RecordStore::RecordWrite::Kind;
        struct Now {
            bool present = false;
            bool known = false; // the log holds it, or held it until it was removed
            std::int64_t identity = 0;
            std::optional<std::size_t> addedBy;
            history::RecordTexts values;
        };
        std::unordered_map<RecordId, Now> later; // as the writes before leave them
        std::vector<history::SyncedWrite> writes;
        writes.reserve(plan.steps.size());
        const auto now = [&](const RecordId& uid) -> Now& {
            auto found = later.find(uid);
            if (found != later.end()) return found->second;
            Now& record = later[uid];
            if (const FoldRecords::Record* known = records.find(uid)) {
                if (known->identified) {
                    record.known = true;
                    record.identity = known->identity;
                    record.present = store.RecordNumberOf(known->identity) != 0;
                }
                if (known->held) record.values = known->values;
            }
            return record;
        };
        for (const Step& step : plan.steps) {
            const RecordId& uid = step.message.record;
            history::SyncedWrite write;
            write.source = sourceOf(step.message);
            Now& record = now(uid);
            history::RecordTexts texts;
            std::optional<std::string> removed;
            for (const FieldChange& change : step.writes) {
                if (change.field == kRemovedField)
                    removed = change.after;
                else
                    texts.push_back({change.field, change.after});
            }
            Overlay(record.values, texts);
            if (record.present && removed == kRemoved) {
                write.write = RecordStore::RecordWrite{Kind::Remove, record.identity, {}, record.addedBy};
                record.present = false;
            } else if (record.present && !texts.empty()) {
                write.write = RecordStore::RecordWrite{Kind::Modify, record.identity, history::ValuesOf(fields, texts),
                                                       record.addedBy};
            } else if (!record.present && removed != kRemoved &&
                       ((!record.known && !texts.empty()) || removed == std::string())) {
                // A record new here, or one brought back.
                write.write = RecordStore::RecordWrite{Kind::Add, 0, history::ValuesOf(fields, record.values)};
                write.uid = uid;
                record.present = record.known = true;
                record.addedBy = writes.size();
            }
            writes.push_back(std::move(write));
        }
        if (writes.empty()) return true;
        std::vector<JournalEntry> written;
        return history::WriteSynced(store, writes, &written) && catchUp(&written, &plan, &writes);
    }

    // Gives each record brought back here the values the merge holds for
    // it where it came back with others (a change made elsewhere while it
    // was removed here): each field written with the 同步 entry of the
    // change whose value it takes, in one commit, and folded.
    bool mend() {
        std::vector<history::SyncedWrite> writes;
        for (const RecordId& uid : broughtBack) {
            if (!present(uid) || IsRemoved(sync, uid)) continue;
            const history::RecordTexts& here = records.values(uid);
            std::map<MessageKey, std::pair<const Message*, history::RecordTexts>> byChange;
            for (const auto& [field, value] : FieldsOf(sync, uid)) {
                const history::RecordTexts text{{field, value}};
                const FieldValues written = history::ValuesOf(fields, text);
                if (ValueOf(here, field) == value ||
                    std::none_of(written.begin(), written.end(), [](const auto& v) { return v.has_value(); }))
                    continue;
                // The change that gave the field its value: the latest that did.
                const Message* change = nullptr;
                for (const auto& [key, message] : sync.applied)
                    if (message.record == uid &&
                        std::any_of(message.changes.begin(), message.changes.end(),
                                    [&](const FieldChange& c) { return c.field == field && c.after == value; }) &&
                        (!change || change->stamp < message.stamp))
                        change = &message;
                if (!change) continue;
                auto& [taken, texts] = byChange[change->key()];
                taken = change;
                Overlay(texts, text);
            }
            for (const auto& [key, taken] : byChange) {
                const auto& [change, texts] = taken;
                history::SyncedWrite write;
                write.source = sourceOf(*change);
                write.write = RecordStore::RecordWrite{RecordStore::RecordWrite::Kind::Modify,
                                                       records.find(uid)->identity, history::ValuesOf(fields, texts)};
                writes.push_back(std::move(write));
            }
        }
        std::vector<JournalEntry> written;
        if (!writes.empty() && (!history::WriteSynced(store, writes, &written) || !catchUp(&written))) return false;
        broughtBack.clear();
        return true;
    }

    // The source of the 同步 entry that writes what a message changed.
    history::Source sourceOf(const Message& message) const {
        history::Source source(history::SourceKind::Synced);
        source.machine = nameOf(message.machine);
        source.sync = MessageSync(Encode(message));
        source.origin = KindNamed(message.source).value_or(history::SourceKind::Typed);
        source.originMoment = message.payload;
        return source;
    }

    std::string nameOf(const MachineId& machine) const {
        if (settings && machine == settings->machine.id) return settings->machine.name;
        auto found = names.find(machine);
        return found == names.end() ? std::string() : found->second;
    }

    ConflictView viewOf(const Conflict& conflict) const {
        ConflictView view;
        view.conflict = conflict;
        view.field = conflict.field;
        view.removal = conflict.field == kRemovedField;
        if (const FoldRecords::Record* record = records.find(conflict.record)) {
            if (record->identified) view.recordNumber = store.RecordNumberOf(record->identity);
            if (record->held) {
                view.workDate = ValueOf(record->values, book.dayField).substr(0, 10);
                if (book.describe) view.mark = book.describe(record->values);
            }
        }
        view.book = book.name;
        view.firstMachine = nameOf(conflict.first.key.machine);
        view.secondMachine = nameOf(conflict.second.key.machine);
        view.firstMoment = LocalText(conflict.first.stamp.wall);
        view.secondMoment = LocalText(conflict.second.stamp.wall);
        return view;
    }

    // Whether a conflict asks for a choice: two values that differ, neither
    // of them a record as it was when its log joined (two copies of one file
    // give a record one id only when its values were the same, so a change
    // made apart from such a base is no conflict with it), or both of them
    // (a book that names its records by what they are, as the calendar's
    // marks by their day, gives two machines' marks of one day one id
    // whatever their values).
    // Whether a conflict asks the user to choose: two different values of a
    // field the user keeps. The record's last-modified stamp (时间) changes
    // with every change of the record, so two changes made apart always
    // differ there; it takes the value of the change applied last, as any
    // field does, without a choice.
    static bool differs(const Conflict& conflict) {
        return asksChoice(conflict.field, {conflict.first.source, conflict.first.value},
                          {conflict.second.source, conflict.second.value});
    }
    static bool asksChoice(std::string_view field, const ConflictSideView& first, const ConflictSideView& second) {
        return first.value != second.value && (first.source == kJoinSource) == (second.source == kJoinSource) &&
               field != worklog::kFields[worklog::field::Modified].name;
    }

    bool ready() {
        outcome = {};
        settings = ReadSettings(programFolder, outcome);
        if (!settings) {
            if (outcome.ok()) outcome = {Problem::NotJoined, {}};
            return false;
        }
        if (sync.self != settings->machine.id) {
            reset();
            folder.reset();
        }
        if (!folder || folder->folder() != settings->folder) {
            std::optional<SyncKey> key = KeyOf(settings->folder, password, outcome);
            if (!key) return false;
            folder = std::make_unique<SyncFolder>(settings->folder, settings->machine, *key, password, book.format);
            foldKey = key->seal;
        }
        takeSnapshot();
        if (!store.HasCurrentFile() || !catchUp() ||
            (book.joinsAtExchange && !joined && (!NoteJoin(store, book, settings->machine.name) || !catchUp()))) {
            outcome = {Problem::RecordsFailed, StoreError(LastErrorCode())};
            return false;
        }
        return true;
    }
};

std::optional<SyncSettings> ReadSettings(const fs::path& programFolder, Outcome& outcome) {
    outcome = {};
    const fs::path path = programFolder / kSettingsFileName;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno != ENOENT) outcome = {Problem::MachineFileFailed, std::strerror(errno)};
        return std::nullopt;
    }
    SyncSettings settings;
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(kFolderLine, 0) == 0) settings.folder = line.substr(std::strlen(kFolderLine));
    std::optional<Machine> machine = ReadMachine(programFolder, outcome);
    if (settings.folder.empty() || !machine) {
        if (outcome.ok()) outcome = {Problem::MachineFileFailed, path.string()};
        return std::nullopt;
    }
    settings.machine = std::move(*machine);
    return settings;
}

Outcome Join(RecordStore& store, const fs::path& programFolder, const fs::path& folder, const std::string& machineName,
             const std::string& accountPassword) {
    Outcome outcome;
    std::error_code error;
    const fs::path where = fs::absolute(folder, error);
    if (error || !fs::is_directory(where, error)) return {Problem::FolderMissing, folder.string()};
    if (fs::equivalent(where, programFolder, error)) return {Problem::ProgramFolder, folder.string()};
    std::optional<Machine> machine = NameMachine(programFolder, machineName, outcome);
    if (!machine) return outcome;
    if (!KeyOf(where, accountPassword, outcome)) return outcome;
    const std::optional<bool> joined = store.HasCurrentFile() ? HasJoined(store) : std::nullopt;
    if (!joined) return {Problem::RecordsFailed, StoreError(LastErrorCode())};
    if (!*joined && !NoteJoin(store, Book(), machine->name))
        return {Problem::RecordsFailed, StoreError(LastErrorCode())};
    files::SafeFile file((programFolder / kSettingsFileName).string());
    file.write(std::string(kFolderLine) + where.string() + "\n");
    if (!file.commit()) return {Problem::MachineFileFailed, std::strerror(file.error())};
    return {};
}

Outcome Leave(const fs::path& programFolder) {
    std::error_code error;
    fs::remove(programFolder / kSettingsFileName, error);
    if (error) return {Problem::MachineFileFailed, error.message()};
    return {};
}

Exchange::Exchange(RecordStore& store, fs::path programFolder, std::string accountPassword)
    : Exchange(store, std::move(programFolder), std::move(accountPassword), Book()) {}
Exchange::Exchange(RecordStore& store, fs::path programFolder, std::string accountPassword, Book book)
    : state_(std::make_unique<State>(store, std::move(programFolder), std::move(accountPassword), std::move(book))) {}
Exchange::~Exchange() = default;

ExchangeReport Exchange::run(std::int64_t wallNow) {
    State& s = *state_;
    ExchangeReport report;
    // The merge's clock follows the history's moments alone, so that the
    // messages worked out again after a restart are the ones published.
    (void)wallNow;
    if (!s.ready()) {
        report.outcome = s.outcome;
        return report;
    }
    if (!s.mend()) {
        report.outcome = {Problem::RecordsFailed, StoreError(LastErrorCode())};
        return report;
    }
    // A conflict by its two changes and its field: two changes made apart
    // may conflict on several fields.
    std::set<std::tuple<MessageKey, MessageKey, std::string>> shown;
    for (int pass = 0; pass < 2; ++pass) {
        Outcome outcome;
        FolderRead read = s.folder->read(outcome);
        if (!outcome.ok()) {
            report.outcome = outcome;
            break;
        }
        for (const auto& [machine, name] : read.names) s.names[machine] = name;
        for (const FileNotice& notice : read.notices)
            report.notices.push_back(NoticeText(notice, s.nameOf(notice.machine)));
        std::vector<Message> incoming = std::move(read.messages);
        for (auto& [key, message] : s.waiting) incoming.push_back(message);
        incoming.insert(incoming.end(), s.folder->ownAhead().begin(), s.folder->ownAhead().end());
        MergePlan plan = PlanMerge(s.sync, std::move(incoming), State::asksChoice);
        for (const MessageKey& clash : plan.clashes)
            report.notices.push_back(
                "“" + s.nameOf(clash.machine) +
                "”的同步文件里有两条编号相同而内容不同的修改（可能是两台电脑用了同一个程序文件夹的副本），"
                "后一条没有合并");
        s.waiting = std::move(plan.waiting);
        plan.waiting.clear();
        if (!plan.steps.empty()) {
            const std::size_t steps = plan.steps.size();
            std::vector<Conflict> found;
            s.found = &found;
            const bool applied = s.apply(std::move(plan));
            s.found = nullptr;
            if (!applied) {
                report.outcome = {Problem::RecordsFailed, StoreError(LastErrorCode())};
                return report;
            }
            report.applied += steps;
            for (const Conflict& conflict : found)
                if (shown.insert({conflict.first.key, conflict.second.key, conflict.field}).second)
                    report.newConflicts.push_back(s.viewOf(conflict));
        }
        s.folder->confirm(read);
        outcome = s.folder->publish(s.own);
        report.published += s.folder->appended();
        if (outcome.problem == Problem::OwnFileAhead && pass == 0) continue; // merged back on the next pass
        if (!outcome.ok()) report.outcome = outcome;
        break;
    }
    s.keepSnapshot();
    report.waiting = s.waiting.size();
    for (const Conflict& conflict : OpenConflicts(s.sync)) report.openConflicts += State::differs(conflict);
    return report;
}

std::vector<ConflictView> Exchange::openConflicts() {
    State& s = *state_;
    std::vector<ConflictView> views;
    if (!s.ready()) return views;
    for (const Conflict& conflict : OpenConflicts(s.sync))
        if (State::differs(conflict)) views.push_back(s.viewOf(conflict));
    return views;
}

bool Exchange::resolve(const ConflictView& conflict, Side side) {
    return resolve(conflict, side == Side::First ? conflict.conflict.first.value : conflict.conflict.second.value);
}

bool Exchange::resolve(const ConflictView& view, const std::string& value) {
    State& s = *state_;
    if (!s.ready()) return false;
    const Conflict& conflict = view.conflict;
    using Kind = RecordStore::RecordWrite::Kind;
    history::SyncedWrite write;
    write.source = SyncedSource(
        s.settings->machine.name,
        json{{"choice", {{"record", conflict.record}, {"fields", json::array({{conflict.field, value}})}}}});
    const bool present = s.present(conflict.record);
    const std::int64_t identity = present ? s.records.find(conflict.record)->identity : 0;
    if (conflict.field == kRemovedField) {
        if (value == kRemoved && present) write.write = RecordStore::RecordWrite{Kind::Remove, identity, {}};
        if (value != kRemoved && !present) {
            history::RecordTexts values = s.records.values(conflict.record);
            write.write = RecordStore::RecordWrite{Kind::Add, 0, history::ValuesOf(s.fields, values)};
            write.uid = conflict.record;
        }
    } else if (present) {
        write.write =
            RecordStore::RecordWrite{Kind::Modify, identity, history::ValuesOf(s.fields, {{conflict.field, value}})};
    }
    if (!history::WriteSynced(s.store, {write})) {
        s.outcome = {Problem::RecordsFailed, StoreError(LastErrorCode())};
        return false;
    }
    return s.catchUp();
}

std::map<RecordId, int> Exchange::recordIds() {
    State& s = *state_;
    std::map<RecordId, int> ids;
    if (!s.ready()) return ids;
    for (const FoldRecords::Record& record : s.records.all())
        if (record.identified)
            if (const int number = s.store.RecordNumberOf(record.identity)) ids[record.uid] = number;
    return ids;
}

std::string Exchange::machineName(const MachineId& machine) const { return state_->nameOf(machine); }
const Outcome& Exchange::lastOutcome() const { return state_->outcome; }

} // namespace qs::sync
