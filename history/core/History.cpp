/*
 * Writes each change of records together with its history entries, and reads those entries back.
 * Every write goes through `write`, which builds an EntryWriter and hands it to store.Write. The
 * store then calls the writer's begin once, record once for each record written, and end once, and
 * each of these appends entries through the given append. The writer chains the entries: numbers
 * go on from the last stored entry, each entry's previousHash is the hash of the bytes stored just
 * before it, and every entry after 起始 shares the number of the change's first entry. The reads
 * share readEntries, which decodes entries and skips those that cannot be read; ReadDates and
 * ReadChange then narrow the result.
 */
#include "history/core/History.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "store/Gbk.h"
#include "store/StoreErrors.h"
#include "store/Vocabulary.h"

namespace qs::history {
namespace {

// The field that holds a record's work date: 上班日期 in the work log, 日期
// in the calendar book; none in other files.
std::optional<std::size_t> dateField(const std::vector<FieldDefinition>& fields) {
    // Tries the work-log name first, then the calendar-book name. Each is converted to GBK before
    // comparing, and a field matches only when it also has the DateTime type.
    for (std::string_view name :
         {worklog::kFields[worklog::field::WorkDate].name, calendarbook::kFields[calendarbook::field::Date].name}) {
        const std::string gbk = Gbk(name);
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == gbk && fields[i].type == FieldType::DateTime) return i;
    }
    return std::nullopt;
}

// Returns the work date as a whole day. It gives 0 when there is no record, no date field, or the
// field index lies past the values. Callers read 0 as "no day".
std::int32_t dayOf(const std::vector<FieldValue>* values, std::optional<std::size_t> field) {
    if (!values || !field || *field >= values->size()) return 0;
    return static_cast<std::int32_t>(DateOnly(LimitDateTime((*values)[*field].dateTime)));
}

// Whether the current file's history has begun.
std::optional<bool> hasHistory(RecordStore& store) {
    // The callback returns false, so reading stops at the first entry: one readable or unreadable
    // entry is enough to say the history has begun.
    bool any = false;
    if (!store.ReadJournal({}, [&](const JournalRead&) {
            any = true;
            return false;
        }))
        return std::nullopt;
    return any;
}

// The digest 起始 keeps of the records already in the file. A record that
// cannot be read counts by its failure.
std::optional<std::pair<std::string, std::int64_t>> digestOfRecords(RecordStore& store) {
    // The std::map keys the digests by identity, so StartDigest sees them in ascending identity
    // order whatever order ReadAll yields them in. The count is the number of distinct identities.
    const std::vector<std::string> names = FieldNamesOf(store.Fields());
    std::map<std::int64_t, std::string> digests;
    if (!store.ReadAll([&](const RecordStore::RecordRead& read) {
            const std::int64_t identity = store.RecordIdentity(read.recordNumber);
            digests[identity] = read.code == err::kNone ? ValuesDigest(TextsOf(names, read.values)) : "-";
            return true;
        }))
        return std::nullopt;
    return std::pair(StartDigest(digests), static_cast<std::int64_t>(digests.size()));
}

// Writes the entries of one change as the store writes its records.
class EntryWriter : public RecordStore::RecordJournal {
public:
    // The moment is taken once, here, so every entry of one change carries the same moment.
    EntryWriter(RecordStore& store, Source source, std::function<void(std::size_t, Source&)> sourceOf,
                std::vector<std::string> ids = {})
        : fields_(store.Fields()), names_(FieldNamesOf(fields_)), dateField_(dateField(fields_)),
          source_(std::move(source)), sourceOf_(std::move(sourceOf)), ids_(std::move(ids)),
          moment_(MomentText(CurrentDateTime())) {}

    // Prepares 起始 when the file has no history yet.
    bool prepare(RecordStore& store) {
        // Must run before store.Write. start_ is filled only while the journal is empty, so the 起始
        // digest describes the records as they were before this change.
        const std::optional<bool> begun = hasHistory(store);
        if (!begun) return false;
        if (!*begun) {
            start_ = digestOfRecords(store);
            if (!start_) return false;
        }
        return true;
    }

    // Clears the state of any earlier call to begin, so a repeated begin starts fresh.
    int begin(const JournalRead* last, const JournalAppend& append) override {
        if (written_) written_->clear();
        left_.clear();
        if (last) {
            next_ = last->entry.number + 1;
            // An entry that does not open chains on from nothing: the check
            // names it.
            previous_ = last->code == err::kNone ? HashOf(last->entry.bytes) : std::string(kNoHash);
            return err::kNone;
        }
        // start_ can be empty here only if prepare saw entries that are now gone, because prepare
        // fills it whenever it finds none.
        if (!start_) return err::kRecordWriteFailed; // the history began meanwhile in another way
        // With an empty journal, 起始 takes number 1 (next_ starts there) and forms a change of its
        // own. For example, 起始 gets number 1 and change 1, and the first record entry gets number
        // 2 and change 2.
        Entry opening;
        opening.action = Action::Start;
        opening.source.kind = SourceKind::Opening;
        opening.digestBefore = start_->first;
        opening.startRecords = start_->second;
        return put(opening, 0, 0, 0, append);
    }

    // The writes of WriteSynced: each record written takes its own source
    // and id, and the writes without a record become notes in their place.
    void takeSynced(const std::vector<SyncedWrite>& synced, std::vector<JournalEntry>* written) {
        // Only pointers are kept, so `synced` and `written` must outlive the store.Write call that
        // follows.
        synced_ = &synced;
        written_ = written;
    }

    int record(const RecordStore::RecordChangeSeen& change, const JournalAppend& append) override {
        const SyncedWrite* synced = nullptr;
        if (synced_) {
            // putNotes stops at the next write that has a record, so after it nextSynced_ indexes
            // the synced write for this change.
            if (int code = putNotes(append)) return code;
            synced = &(*synced_)[nextSynced_++];
        }
        Entry entry;
        using Kind = RecordStore::RecordWrite::Kind;
        entry.action = change.kind == Kind::Add      ? Action::Add
                       : change.kind == Kind::Modify ? Action::Modify
                                                     : Action::Remove;
        entry.identity = change.identity;
        entry.recordNumber = change.recordNumber;
        entry.source = synced ? synced->source : source_;
        // records_ is still the 0-based index of this write here, because it is incremented only
        // on the next line.
        if (sourceOf_) sourceOf_(records_, entry.source);
        ++records_;
        // A record brought back by an undo keeps the id of the one removed.
        if (entry.action == Action::Add && entry.source.restores == 0)
            entry.uid = synced && !synced->uid.empty() ? synced->uid : NewRecordId();
        // A record modified earlier in this write comes back as it was left:
        // its texts and digest are taken as they were made then.
        Written before;
        if (change.before) {
            // left_ holds only records that an earlier Modify in this same write produced. A
            // record that was modified and then found elsewhere is recomputed from change.before.
            const auto kept = change.beforeWritten ? left_.find(change.identity) : left_.end();
            if (kept != left_.end()) {
                before = std::move(kept->second);
            } else {
                before.texts = TextsOf(names_, *change.before);
                before.digest = ValuesDigest(before.texts);
            }
            entry.digestBefore = before.digest;
        }
        Written after;
        // Counts as a field-level modification only when both sides exist. A Modify without one of
        // them falls back to whole-record texts below.
        const bool modified = entry.action == Action::Modify && change.before && change.after;
        if (modified) {
            // A modification keeps the fields it changed, on both sides; the
            // digests stand for the whole record. A field whose value stayed
            // keeps its text; the others are made anew and kept where their
            // texts differ.
            after.texts = std::move(before.texts);
            // Takes the smallest of the three lengths, so field lists of different lengths never
            // index past any of them.
            const std::size_t fields = std::min({after.texts.size(), change.before->size(), change.after->size()});
            for (std::size_t i = 0; i < fields; ++i) {
                // Equal values are skipped without formatting. Values that differ but format to
                // the same text are skipped too, so no entry shows an unchanged text. For example,
                // if field i goes from "" to "18:00", then {field, ""} joins entry.before and
                // {field, "18:00"} joins entry.after.
                if ((*change.before)[i] == (*change.after)[i]) continue;
                std::string text = ValueText((*change.after)[i]);
                if (text == after.texts[i].value) continue;
                entry.before.push_back(after.texts[i]);
                after.texts[i].value = std::move(text);
                entry.after.push_back(after.texts[i]);
            }
        } else if (change.after) {
            after.texts = TextsOf(names_, *change.after);
        }
        if (change.after) {
            after.digest = ValuesDigest(after.texts);
            entry.digestAfter = after.digest;
        }
        // For an add or a removal, one side is the whole record's texts and the other is empty.
        if (!modified) {
            entry.before = std::move(before.texts);
            entry.after = after.texts;
        }
        // Only a modification leaves a record for later writes to reuse. An add or a removal drops
        // any kept state for that identity, so a later write on it starts from change.before.
        if (entry.action == Action::Modify) {
            left_[change.identity] = std::move(after);
        } else {
            left_.erase(change.identity);
        }
        const std::int32_t dayBefore = dayOf(change.before, dateField_);
        const std::int32_t dayAfter = dayOf(change.after, dateField_);
        // The date shown is the date after the change, or the date before it when the record was
        // removed.
        const std::int32_t shown = change.after ? dayAfter : dayBefore;
        if (shown) entry.workDate = IsoText(static_cast<DateTime>(shown));
        // The day range covers both dates, and a missing side falls back to the other. For
        // example, a day before of 100 and a day after of 103 give first 100 and last 103, so the
        // journal files the entry under each day from 100 to 103. A record with no date gets 0..0.
        std::int32_t first = dayBefore ? dayBefore : dayAfter;
        std::int32_t last = dayAfter ? dayAfter : dayBefore;
        if (first > last) std::swap(first, last);
        return put(entry, change.identity, first, last, append);
    }

    int end(const JournalAppend& append) override {
        // Notes left after the last synced record are written here. A non-empty synced list never
        // adds the fallback note below.
        if (synced_) {
            if (int code = putNotes(append)) return code;
            if (!synced_->empty()) return err::kNone;
        }
        // A change that wrote no record gets one Note entry with the base source. This is the only
        // entry Note() produces.
        if (records_ > 0) return err::kNone;
        Entry note;
        note.action = Action::Note;
        note.source = source_;
        return put(note, 0, 0, 0, append);
    }

private:
    // The notes that come before the next record written (all that are left
    // after the last).
    int putNotes(const JournalAppend& append) {
        // Writes each synced note until the next synced write that has a record, and leaves
        // nextSynced_ on that write.
        for (; nextSynced_ < synced_->size() && !(*synced_)[nextSynced_].write; ++nextSynced_) {
            Entry note;
            note.action = Action::Note;
            note.source = (*synced_)[nextSynced_].source;
            if (int code = put(note, 0, 0, 0, append)) return code;
        }
        return err::kNone;
    }

    int put(Entry& entry, std::int64_t subject, std::int32_t firstDay, std::int32_t lastDay,
            const JournalAppend& append) {
        entry.number = next_;
        // change_ is set by the first entry that is not 起始 and stays fixed for the rest of this
        // writer's entries.
        if (entry.action != Action::Start && change_ == 0) change_ = next_;
        entry.change = entry.action == Action::Start ? next_ : change_;
        entry.moment = moment_;
        entry.previousHash = previous_;
        JournalEntry stored;
        stored.number = next_;
        stored.subject = subject;
        stored.firstDay = firstDay;
        stored.lastDay = lastDay;
        stored.bytes = EncodeEntry(entry);
        // An addition of the write at records_ - 1 carries the id given it.
        if (entry.action == Action::Add && records_ > 0 && records_ <= ids_.size() && !ids_[records_ - 1].empty())
            stored.bytes = WithRecordId(stored.bytes, ids_[records_ - 1]);
        if (int code = append(stored)) return code;
        // Hashes the bytes as stored, uid included, so the chain covers the record id too.
        // previous_ and next_ move on only after a successful append.
        previous_ = HashOf(stored.bytes);
        if (written_) written_->push_back(std::move(stored));
        ++next_;
        return err::kNone;
    }

    // A record as a modification of this write left it: its values' texts
    // and their digest.
    struct Written {
        RecordTexts texts;
        std::string digest;
    };

    // The store's fields, captured when the writer is built.
    std::vector<FieldDefinition> fields_;
    std::vector<std::string> names_;                 // in UTF-8
    // Holds the records modified earlier in the current write, so a repeated modification can
    // chain from the texts it left.
    std::unordered_map<std::int64_t, Written> left_; // by identity
    std::optional<std::size_t> dateField_;
    Source source_;
    std::function<void(std::size_t, Source&)> sourceOf_;
    std::vector<std::string> ids_; // by write: the record id an addition carries
    std::string moment_;
    // The digest and record count for 起始. It is set only when prepare finds no history.
    std::optional<std::pair<std::string, std::int64_t>> start_;
    // The number the next entry takes. It stays 1 until begin sees a last entry.
    std::int64_t next_ = 1;
    // Stays 0 until the first entry other than 起始 is put.
    std::int64_t change_ = 0;
    std::string previous_{kNoHash};
    // The number of record writes seen so far in this write.
    std::size_t records_ = 0;
    const std::vector<SyncedWrite>* synced_ = nullptr;
    std::vector<JournalEntry>* written_ = nullptr;
    // The index into synced_ of the next synced write not yet turned into an entry.
    std::size_t nextSynced_ = 0;
};

// When there is no current file, the store's own call runs instead, so the caller gets its result
// and error code and no writer is built.
bool write(RecordStore& store, std::size_t count,
           const std::function<bool(std::size_t, RecordStore::RecordWrite&)>& produce, const Source& source,
           const std::function<void(std::size_t, Source&)>& sourceOf = {}, std::vector<std::string> ids = {}) {
    if (!store.HasCurrentFile()) return store.AddRecords({}); // the store's failure
    EntryWriter writer(store, source, sourceOf, std::move(ids));
    if (!writer.prepare(store)) return false;
    return store.Write(count, produce, writer);
}

// Unreadable or undecodable entries are skipped and reading continues. When keep rejects an entry,
// that entry is left out and reading stops there.
std::optional<std::vector<Entry>> readEntries(RecordStore& store, const JournalQuery& query,
                                              const std::function<bool(const Entry&)>& keep = {}) {
    std::vector<Entry> entries;
    if (!store.ReadJournal(query, [&](const JournalRead& read) {
            if (read.code != err::kNone) return true;
            std::optional<Entry> entry = DecodeEntry(read.entry.bytes);
            if (!entry) return true;
            if (keep && !keep(*entry)) return false;
            entries.push_back(std::move(*entry));
            return true;
        }))
        return std::nullopt;
    return entries;
}

} // namespace

bool AddRecord(RecordStore& store, const FieldValues& values, const Source& source) {
    return AddRecords(
        store, 1,
        [&](std::size_t, FieldValues& out) {
            out = values;
            return true;
        },
        source);
}

bool AddRecords(RecordStore& store, std::size_t count,
                const std::function<bool(std::size_t index, FieldValues& values)>& produce, const Source& source,
                const std::function<void(std::size_t index, Source& source)>& sourceOf) {
    // An empty add goes straight to the store, so it writes no history entry.
    if (count == 0) return store.AddRecords({});
    return write(
        store, count,
        [&](std::size_t index, RecordStore::RecordWrite& out) {
            out.kind = RecordStore::RecordWrite::Kind::Add;
            return produce(index, out.values);
        },
        source, sourceOf);
}

bool ModifyCurrent(RecordStore& store, const FieldValues& values, const Source& source) {
    // Identity 0 means there is no current record. In that case the store's own Modify gives the
    // failure, and no entries are written.
    const std::int64_t identity = store.RecordIdentity(store.RecordNumber());
    if (!store.HasCurrentFile()) return store.Modify(values);
    if (identity == 0) return store.Modify(values); // no current record: the store's own failure
    return write(
        store, 1,
        [&](std::size_t, RecordStore::RecordWrite& out) {
            out = {RecordStore::RecordWrite::Kind::Modify, identity, values};
            return true;
        },
        source);
}

bool RemoveCurrent(RecordStore& store, const Source& source) {
    // Same rule as ModifyCurrent: without a file or a current record, the store's own Delete runs.
    const std::int64_t identity = store.RecordIdentity(store.RecordNumber());
    if (!store.HasCurrentFile() || identity == 0) return store.Delete();
    return write(
        store, 1,
        [&](std::size_t, RecordStore::RecordWrite& out) {
            out = {RecordStore::RecordWrite::Kind::Remove, identity, {}};
            return true;
        },
        source);
}

bool WriteChange(RecordStore& store, const std::vector<RecordStore::RecordWrite>& writes, const Source& source,
                 const std::function<void(std::size_t index, Source& source)>& sourceOf) {
    // An empty list writes nothing and leaves the result to the store.
    if (writes.empty()) return store.AddRecords({});
    return write(
        store, writes.size(),
        [&](std::size_t index, RecordStore::RecordWrite& out) {
            out = writes[index];
            return true;
        },
        source, sourceOf);
}

bool WriteSynced(RecordStore& store, const std::vector<SyncedWrite>& writes, std::vector<JournalEntry>* written) {
    if (writes.empty()) return store.AddRecords({});
    if (!store.HasCurrentFile()) return store.AddRecords({});
    std::vector<const SyncedWrite*> records;
    // Maps a position in writes to its index among the writes that have a record. For example,
    // writes [note, addA, modify addedBy=1] give recordIndex [0, 0, 1] and records [addA, modify].
    // The modify's addedBy then becomes 0.
    std::vector<std::size_t> recordIndex; // by write: its place among those with a record
    for (const SyncedWrite& write : writes) {
        recordIndex.push_back(records.size());
        if (write.write) records.push_back(&write);
    }
    EntryWriter writer(store, Source(SourceKind::Synced), {});
    std::vector<JournalEntry> entries;
    if (written) entries.reserve(writes.size() + 1); // 起始 first when the history begins here
    writer.takeSynced(writes, written ? &entries : nullptr);
    if (!writer.prepare(store)) return false;
    const bool ok = store.Write(
        records.size(),
        [&](std::size_t index, RecordStore::RecordWrite& out) {
            out = *records[index]->write;
            // The write named counts among those with a record (one without
            // names no addition: the store refuses it as naming itself).
            if (out.addedBy)
                out.addedBy =
                    *out.addedBy < writes.size() && writes[*out.addedBy].write ? recordIndex[*out.addedBy] : index;
            return true;
        },
        writer);
    // The entries are handed over only on success, so on failure the caller's vector is left as it
    // was.
    if (ok && written) *written = std::move(entries);
    return ok;
}

bool Note(RecordStore& store, const Source& source) {
    // With count 0 no record is written, so produce is never needed. end() then writes the single
    // Note entry.
    return write(
        store, 0, [](std::size_t, RecordStore::RecordWrite&) { return false; }, source);
}

bool WriteChangeWithIds(RecordStore& store, const std::vector<RecordStore::RecordWrite>& writes,
                        const std::vector<std::string>& ids, const Source& source) {
    if (writes.empty()) return store.AddRecords({});
    // The comma expression assigns the write and then yields true.
    const auto each = [&](std::size_t index, RecordStore::RecordWrite& out) { return (out = writes[index], true); };
    return write(store, writes.size(), each, source, {}, ids);
}

std::optional<Head> ReadHead(RecordStore& store) {
    Head head;
    std::string lastBytes;
    bool lastRead = false;
    JournalQuery last;
    last.lastOnly = true;
    // Asks for only the last entry. The entry count is taken as that entry's number.
    if (!store.ReadJournal(last, [&](const JournalRead& read) {
            head.entries = read.entry.number;
            lastRead = read.code == err::kNone;
            lastBytes = read.entry.bytes;
            return true;
        }))
        return std::nullopt;
    // An unreadable last entry still counts toward entries, but its hash is kNoHash. With no
    // entries, the defaults stay: entries 0 and hash kNoHash.
    if (head.entries > 0) head.hash = lastRead ? HashOf(lastBytes) : std::string(kNoHash);
    return head;
}

std::optional<std::vector<Entry>> ReadAll(RecordStore& store) { return readEntries(store, {}); }

std::optional<std::vector<Entry>> ReadRecord(RecordStore& store, std::int64_t identity) {
    // Identity 0 names no record, so the result is an empty list and nothing is read.
    if (identity == 0) return std::vector<Entry>{};
    JournalQuery query;
    query.subject = identity;
    return readEntries(store, query);
}

std::optional<std::vector<Entry>> ReadDates(RecordStore& store, CivilDate from, CivilDate to) {
    JournalQuery query;
    query.fromDay = static_cast<std::int32_t>(DateTimeOf(from));
    query.toDay = static_cast<std::int32_t>(DateTimeOf(to));
    // The ISO texts are fixed width, so string comparison orders them as dates.
    const std::string first = IsoText(from), last = IsoText(to);
    std::optional<std::vector<Entry>> entries = readEntries(store, query);
    if (!entries) return entries;
    // The journal's days span a work date moved by a change; keep only the
    // entries whose date before or after lies in the range.
    const auto inRange = [&](const RecordTexts& texts) {
        for (const FieldText& text : texts) {
            // The first text that names a date field decides the result. Texts shorter than a date
            // are passed over, and a record with no date field is out of range.
            if (text.value.size() < kIsoDateSize) continue;
            const std::string date = text.value.substr(0, kIsoDateSize);
            if (text.field == worklog::kFields[worklog::field::WorkDate].name ||
                text.field == calendarbook::kFields[calendarbook::field::Date].name)
                return date >= first && date <= last;
        }
        return false;
    };
    std::erase_if(*entries, [&](const Entry& entry) {
        // An empty workDate sorts before first, so only the texts on either side can keep such an
        // entry.
        const bool dated = entry.workDate >= first && entry.workDate <= last;
        return !dated && !inRange(entry.before) && !inRange(entry.after);
    });
    return entries;
}

std::optional<std::vector<Entry>> ReadChange(RecordStore& store, std::int64_t change) {
    JournalQuery query;
    query.fromNumber = change;
    // The entries of one change are stored together, so reading stops at the first entry of
    // another change. ReadChange(1) on a history that began with 起始 returns only 起始.
    return readEntries(store, query, [&](const Entry& entry) { return entry.change == change; });
}

} // namespace qs::history
