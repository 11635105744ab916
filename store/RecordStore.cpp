/*
 * Keeps the open record files in the order they were opened, with at most one of them current,
 * each pairing a RecordDatabase with a record position. Almost every operation acts on the current
 * file and reports through err::fail, which records the outcome as the last error and gives the
 * bool result that these methods return. Values are converted to their fields' kinds through
 * RecordLayout before any bytes reach the database, and records are built over zero records.
 * Navigation moves the position between -1 and the record count. Writes go through the database's
 * append, update, write and markDeleted, and the journalled Write uses ValuesJournal to turn each
 * database step into field values.
 */
#include "store/RecordStore.h"

#include <algorithm>
#include <filesystem>

#include "store/DayIndex.h"
#include "store/FieldList.h"
#include "store/NameRule.h"
#include "store/RecordDatabase.h"
#include "store/RecordFiles.h"
#include "store/StoreErrors.h"

namespace qs {
namespace {

using err::fail;

// A position is a 0-based record index from -1 (before the first record)
// to the record count (after the last).
struct OpenFile {
    // Held as produced by fullPath, so the same file reached through different relative paths
    // compares equal.
    std::string path;  // full path
    std::string alias; // as given; compared without regard to case
    std::unique_ptr<RecordDatabase> database;
    // A newly opened file starts on its first record.
    std::int64_t position = 0;

    // The count is asked of the database on every call, so appends and purges show at once.
    std::int64_t count() const { return static_cast<std::int64_t>(database->recordCount()); }
    // This is false at -1 and at the count, so in an empty file it is false at every position, 0
    // included.
    bool onRecord() const { return position >= 0 && position < count(); }
    std::size_t index() const { return static_cast<std::size_t>(position); }
};

// weakly_canonical normalises even a path that does not exist yet; on a filesystem error the text
// is returned unchanged, so comparisons still work on the raw text.
std::string fullPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : full.string();
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The given values converted to their fields' kinds, in field order; values
// beyond the field count are ignored. False on the first kind that does not
// fit, before anything is written.
bool convertValues(const RecordLayout& layout, const FieldValues& values,
                   std::vector<std::optional<FieldValue>>& converted) {
    // Values beyond the fields are dropped: 5 values for a file of 3 fields use only the first 3.
    const std::size_t used = std::min(values.size(), layout.fieldCount());
    converted.assign(used, std::nullopt);
    for (std::size_t i = 0; i < used; ++i) {
        // An empty optional stays nullopt, so applyValues leaves that field's bytes as they are.
        if (!values[i]) continue;
        converted[i] = ConvertForField(*values[i], layout.fields()[i].type);
        // On failure `converted` is left partly filled; every caller discards it and fails.
        if (!converted[i]) return false;
    }
    return true;
}

void applyValues(const RecordLayout& layout, const std::vector<std::optional<FieldValue>>& values,
                 std::string& record) {
    // Only fields that were given are written, so a modify keeps the bytes of the others.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i]) layout.write(record, i, *values[i]);
}

// The plaintexts of new records: each record's values converted to their
// fields' kinds over a zero record. False on the first value whose kind does
// not fit, before anything is written.
bool recordPlaintexts(const RecordLayout& layout, const std::vector<FieldValues>& records,
                      std::vector<std::string>& plaintexts) {
    std::vector<std::optional<FieldValue>> converted;
    for (const FieldValues& values : records) {
        if (!convertValues(layout, values, converted)) return false;
        // Each record starts from zero bytes, so fields not given read back as zero values.
        plaintexts.push_back(layout.zeroRecord());
        applyValues(layout, converted, plaintexts.back());
    }
    return true;
}

// A shorter list fails even when every entry in it is set, because the fields past its end get no
// value.
bool coversEveryField(const RecordLayout& layout, const std::vector<std::optional<FieldValue>>& values) {
    return values.size() == layout.fieldCount() &&
           std::all_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
}

std::optional<FieldType> typeInList(const std::vector<FieldDefinition>& fields, const std::string& name) {
    // A temporary layout is built only to reuse its case-insensitive find.
    RecordLayout layout(fields);
    if (auto index = layout.find(name)) return fields[*index].type;
    return std::nullopt;
}

// The current record's plaintext, or why there is none to read: before the
// first record, after the last, or unreadable.
int readableRecord(OpenFile& file, std::string_view& record) {
    // A position of -1 gives kNoCurrentRecord, the count gives kPastEnd, and any other position
    // gives the database's own read code.
    if (file.position < 0) return err::kNoCurrentRecord;
    if (file.position >= file.count()) return err::kPastEnd;
    return file.database->readRecord(file.index(), record);
}

} // namespace

struct RecordStore::Impl {
    // The files are held by unique_ptr, so `current` stays valid when the vector reallocates or
    // other entries are erased.
    std::vector<std::unique_ptr<OpenFile>> files; // in the order they were opened
    // A non-owning pointer into `files`; close() clears it when its file goes, so it never
    // outlives that file.
    OpenFile* current = nullptr;

    void close(std::vector<std::unique_ptr<OpenFile>>::iterator file) {
        // Closing a file that is not current leaves the current file as it is.
        if (file->get() == current) current = nullptr;
        files.erase(file);
    }

    // The kind a field of this name has when no file is current: its kind
    // in the most recently opened file that has it, else in the program's
    // two record files, else Text.
    FieldType typeWithoutCurrentFile(const std::string& name) const {
        // The walk runs in reverse, so the file opened last wins when several files have the name.
        for (auto file = files.rbegin(); file != files.rend(); ++file)
            if (auto index = (*file)->database->layout().find(name))
                return (*file)->database->layout().fields()[*index].type;
        if (auto type = typeInList(WorkLogFields(), name)) return *type;
        if (auto type = typeInList(UserFields(), name)) return *type;
        return FieldType::Text;
    }
};

RecordStore::RecordStore() : impl_(std::make_unique<Impl>()) {}

RecordStore::~RecordStore() = default;

// A function-local static, built on first use; C++ makes its initialisation thread-safe.
RecordStore& RecordStore::Shared() {
    static RecordStore store;
    return store;
}

bool RecordStore::Create(const std::string& path, const std::vector<FieldDefinition>& fields) {
    // Creates a file with no password and no records.
    return Create(path, fields, std::string());
}

bool RecordStore::Create(const std::string& path, const std::vector<FieldDefinition>& fields,
                         const std::string& password, const std::vector<FieldValues>& records) {
    if (path.empty()) return fail(err::kFileNotFound);
    // Only the used fields go through CheckFieldList, and they, not `fields`, become the file's
    // layout and the layout for the records.
    const std::vector<FieldDefinition> used = UsedFields(fields);
    if (int code = CheckFieldList(used)) return fail(code);
    // Replacing a file that this store has open would pull it from under
    // its readers.
    const std::string full = fullPath(path);
    for (const auto& file : impl_->files)
        if (file->path == full) return fail(err::kSharingConflict);
    if (password == "?") return fail(err::kBadPasswordText);
    std::vector<std::string> plaintexts;
    // Every record is converted before RecordDatabase::Create runs, so a mismatch in the last
    // record means no file is made.
    if (!recordPlaintexts(RecordLayout(used), records, plaintexts)) return fail(err::kKindMismatch);
    return fail(RecordDatabase::Create(path, used, password, plaintexts));
}

bool RecordStore::Open(const std::string& path, const std::string& alias, const std::string& password) {
    if (path.empty()) return fail(err::kFileNotFound);
    // An alias is checked only when one is given; a file opened without one can be closed by alias
    // only through its name or path.
    if (!alias.empty() && !IsValidName(alias)) return fail(err::kBadAlias);
    const std::string full = fullPath(path);
    for (const auto& file : impl_->files)
        if (file->path == full) return fail(err::kAlreadyOpen);
    auto file = std::make_unique<OpenFile>();
    // If the database fails to open, the unique_ptr frees the entry, and neither the list nor the
    // current file changes.
    if (int code = RecordDatabase::Open(full, password, file->database)) return fail(code);
    file->path = full;
    file->alias = alias;
    // The new file becomes current, and files opened earlier stay open.
    impl_->current = file.get();
    impl_->files.push_back(std::move(file));
    return fail(err::kNone);
}

void RecordStore::Close() {
    // The last error is cleared first, so Close with no current file ends with no error.
    fail(err::kNone);
    auto& files = impl_->files;
    auto found = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.get() == impl_->current; });
    if (found != files.end()) impl_->close(found);
}

// The most recently opened file whose alias matches without regard to case;
// failing that, the most recently opened one whose file name or full path
// matches. An empty text matches nothing.
void RecordStore::Close(const std::string& alias) {
    fail(err::kNone);
    if (alias.empty()) return;
    auto& files = impl_->files;
    const std::string folded = FoldCase(alias);
    // The search runs in reverse, so among equal aliases the file opened last is closed.
    auto byAlias =
        std::find_if(files.rbegin(), files.rend(), [&](const auto& f) { return FoldCase(f->alias) == folded; });
    // std::next(r).base() turns a reverse iterator into the forward iterator of the same element,
    // which erase needs.
    if (byAlias != files.rend()) return impl_->close(std::next(byAlias).base());
    const std::string full = fullPath(alias);
    auto byPath = std::find_if(files.rbegin(), files.rend(), [&](const auto& f) {
        // For example, "MRK.edb" matches through the file name, and a path string matches either
        // as stored or after fullPath.
        return fileName(f->path) == alias || f->path == alias || f->path == full;
    });
    if (byPath != files.rend()) impl_->close(std::next(byPath).base());
}

bool RecordStore::SetAccessPassword(const std::string& password) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    if (password == "?") return fail(err::kBadPasswordText);
    // The password is changed only on the current file.
    return fail(file->database->changePassword(password));
}

int RecordStore::RecordCount() {
    if (!impl_->current) {
        fail(err::kNoCurrentFile);
        return 0;
    }
    fail(err::kNone);
    return static_cast<int>(impl_->current->count());
}

int RecordStore::RecordNumber() {
    if (!impl_->current) {
        fail(err::kNoCurrentFile);
        return 0;
    }
    fail(err::kNone);
    // Position + 1 gives 0 before the first record and count + 1 after the last.
    return static_cast<int>(impl_->current->position + 1);
}

bool RecordStore::GoFirst() {
    if (!impl_->current) return fail(err::kNoCurrentFile);
    // In an empty file this sets 0, which equals the count, so onRecord() is false.
    impl_->current->position = 0;
    return fail(err::kNone);
}

bool RecordStore::GoLast() {
    if (!impl_->current) return fail(err::kNoCurrentFile);
    // In an empty file, max(-1, 0) gives 0.
    impl_->current->position = std::max<std::int64_t>(impl_->current->count() - 1, 0);
    return fail(err::kNone);
}

bool RecordStore::GoTo(int recordNumber) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    const std::int64_t last = std::max<std::int64_t>(file->count() - 1, 0);
    // The record number is widened before subtracting, so INT_MIN - 1 cannot overflow. With 10
    // records, GoTo(0) goes to index 0 and GoTo(25) to index 9.
    file->position = std::clamp<std::int64_t>(std::int64_t{recordNumber} - 1, 0, last);
    return fail(err::kNone);
}

bool RecordStore::Skip(int step) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    const std::int64_t count = file->count();
    if (step < 0) {
        // Going back fails from -1 or in an empty file; otherwise it stops at -1. From index 2,
        // Skip(-5) gives -1.
        if (count == 0 || file->position < 0) return fail(err::kBeforeFirst);
        file->position = std::max<std::int64_t>(file->position + step, -1);
    } else if (step > 0) {
        if (count == 0 || file->position >= count) return fail(err::kAfterLast);
        // Going forward stops at the count: with 5 records, index 3 plus Skip(4) gives 5, after
        // the last. A step of 0 changes nothing.
        file->position = std::min<std::int64_t>(file->position + step, count);
    }
    return fail(err::kNone);
}

// No values, so the new record is all zero bytes.
bool RecordStore::AddBlankRecord() { return AddRecord({}); }

bool RecordStore::AddRecord(const FieldValues& values) { return AddRecords({values}); }

bool RecordStore::AddRecords(const std::vector<FieldValues>& records) {
    return AddRecords(records.size(), [&](std::size_t index, FieldValues& values) {
        values = records[index];
        return true;
    });
}

bool RecordStore::AddRecords(std::size_t count,
                             const std::function<bool(std::size_t index, FieldValues& values)>& produce) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    // A count of zero succeeds without touching the database or the position.
    if (count == 0) return fail(err::kNone);
    const RecordLayout& layout = file->database->layout();
    FieldValues values;
    std::vector<std::optional<FieldValue>> converted;
    // `values` and `converted` are reused from one produced record to the next.
    const int code = file->database->append(count, [&](std::size_t index, std::string& plaintext) {
        values.clear();
        // A producer that returns false turns into kRecordWriteFailed for the append.
        if (!produce(index, values)) return static_cast<int>(err::kRecordWriteFailed);
        if (!convertValues(layout, values, converted)) return static_cast<int>(err::kKindMismatch);
        plaintext = layout.zeroRecord();
        applyValues(layout, converted, plaintext);
        return static_cast<int>(err::kNone);
    });
    if (code != err::kNone) return fail(code);
    // After a successful append the position is on the last record, the one added last.
    file->position = file->count() - 1;
    return fail(err::kNone);
}

namespace {

// The store's journal hooks over a RecordJournal: plaintexts turned into
// values, indexes into record numbers.
class ValuesJournal : public RecordDatabase::StepJournal {
public:
    ValuesJournal(const RecordLayout& layout, RecordStore::RecordJournal& journal)
        : layout_(layout), journal_(journal), before_(layout.fieldCount()), after_(layout.fieldCount()) {}

    int begin(const JournalRead* last, const JournalAppend& append) override { return journal_.begin(last, append); }
    int step(const RecordDatabase::StepDone& done, const JournalAppend& append) override {
        using Kind = RecordStore::RecordWrite::Kind;
        RecordStore::RecordChangeSeen seen;
        // Append maps to Add and Update to Modify; any other step kind is taken as Remove.
        seen.kind = done.kind == RecordDatabase::Step::Kind::Append   ? Kind::Add
                    : done.kind == RecordDatabase::Step::Kind::Update ? Kind::Modify
                                                                      : Kind::Remove;
        seen.identity = done.rowId;
        if (seen.kind == Kind::Remove)
            removed = true;
        else
            lastWritten = done.rowId;
        // One entry per step in order, so a later write's addedBy index can look up the identity
        // an earlier Add received; 0 marks a step that was not an Add.
        added.push_back(seen.kind == Kind::Add ? done.rowId : 0);
        seen.recordNumber = static_cast<int>(done.index + 1);
        if (done.before) {
            // before_ and after_ are reused for every step, so the pointers in `seen` are good
            // only during the journal_.record call.
            for (std::size_t field = 0; field < before_.size(); ++field)
                layout_.readInto(*done.before, field, before_[field]);
            seen.before = &before_;
            seen.beforeWritten = done.beforeWritten;
        }
        if (done.after) {
            for (std::size_t field = 0; field < after_.size(); ++field)
                layout_.readInto(*done.after, field, after_[field]);
            seen.after = &after_;
        }
        return journal_.record(seen, append);
    }
    int end(const JournalAppend& append) override { return journal_.end(append); }

    std::optional<std::int64_t> lastWritten; // the last record added or modified
    bool removed = false;
    std::vector<std::int64_t> added; // by write: the identity an Add gave its record (0: not an Add)

private:
    const RecordLayout& layout_;
    RecordStore::RecordJournal& journal_;
    // Sized to the field count in the constructor, so readInto can fill each field by index.
    std::vector<FieldValue> before_, after_;
};

} // namespace

bool RecordStore::Write(std::size_t count, const std::function<bool(std::size_t index, RecordWrite& write)>& produce,
                        RecordJournal& journal) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    RecordDatabase& database = *file->database;
    const RecordLayout& layout = database.layout();
    RecordWrite write;
    std::vector<std::optional<FieldValue>> converted;
    ValuesJournal hooks(layout, journal);
    const int code = database.write(
        count,
        [&](std::size_t index, RecordDatabase::Step& step) {
            // The write is reset so nothing from the previous write carries over when the producer
            // leaves members unset.
            write = RecordWrite();
            if (!produce(index, write)) return static_cast<int>(err::kRecordWriteFailed);
            if (!convertValues(layout, write.values, converted)) return static_cast<int>(err::kKindMismatch);
            // The identity comes from the write unless addedBy names an earlier Add in this same
            // call.
            step.rowId = write.identity;
            if (write.kind != RecordWrite::Kind::Add && write.addedBy) {
                const std::size_t by = *write.addedBy;
                // For example, if write 0 was an Add that got identity 57, a Modify with addedBy 0
                // acts on identity 57. An index not yet reported through the hooks, or one whose
                // step was not an Add, fails with kNoCurrentRecord.
                if (by >= hooks.added.size() || hooks.added[by] == 0) return static_cast<int>(err::kNoCurrentRecord);
                step.rowId = hooks.added[by];
            }
            switch (write.kind) {
                case RecordWrite::Kind::Add:
                    step.kind = RecordDatabase::Step::Kind::Append;
                    step.plaintext = layout.zeroRecord();
                    applyValues(layout, converted, step.plaintext);
                    break;
                case RecordWrite::Kind::Modify:
                    step.kind = RecordDatabase::Step::Kind::Update;
                    // From the record as the earlier writes left it. As
                    // Modify: a record that cannot be read is rewritten only
                    // when every field gets a new value.
                    step.edit = [&](const std::string* current, int readCode, std::string& plaintext) {
                        // `current` is the record as earlier steps left it; when it is null,
                        // readCode says why it could not be read.
                        if (current) {
                            plaintext = *current;
                        } else {
                            if (!coversEveryField(layout, converted)) return readCode;
                            plaintext = layout.zeroRecord();
                        }
                        applyValues(layout, converted, plaintext);
                        return static_cast<int>(err::kNone);
                    };
                    break;
                case RecordWrite::Kind::Remove:
                    // A Remove carries no plaintext; the identity alone picks the record.
                    step.kind = RecordDatabase::Step::Kind::Remove;
                    break;
            }
            return static_cast<int>(err::kNone);
        },
        hooks);
    if (code != err::kNone) return fail(code);
    // The position moves to the current index of the last record added or modified, or to 0 if
    // that identity is no longer found. With only removals it goes to 0; otherwise it stays where
    // it was.
    if (hooks.lastWritten)
        file->position = static_cast<std::int64_t>(database.indexOf(*hooks.lastWritten).value_or(0));
    else if (hooks.removed)
        file->position = 0;
    return fail(err::kNone);
}

bool RecordStore::Write(const std::vector<RecordWrite>& writes, RecordJournal& journal) {
    return Write(
        writes.size(),
        [&](std::size_t index, RecordWrite& write) {
            // Each write is copied into the producer's slot.
            write = writes[index];
            return true;
        },
        journal);
}

std::int64_t RecordStore::RecordIdentity(int recordNumber) const {
    const OpenFile* file = impl_->current;
    // A number outside 1..count, or no current file, gives identity 0.
    if (!file || recordNumber < 1 || recordNumber > file->count()) return 0;
    return file->database->rowIdAt(static_cast<std::size_t>(recordNumber - 1));
}

int RecordStore::RecordNumberOf(std::int64_t identity) const {
    const OpenFile* file = impl_->current;
    if (!file) return 0;
    const std::optional<std::size_t> at = file->database->indexOf(identity);
    // An identity not in the current file gives 0.
    return at ? static_cast<int>(*at + 1) : 0;
}

std::vector<FieldDefinition> RecordStore::Fields() const {
    return impl_->current ? impl_->current->database->layout().fields() : std::vector<FieldDefinition>{};
}

bool RecordStore::ReadJournal(const JournalQuery& query, const std::function<bool(const JournalRead&)>& visit) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    return fail(file->database->readJournal(query, visit));
}

bool RecordStore::Modify(const FieldValues& values) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    if (!file->onRecord()) return fail(err::kNoCurrentRecord);
    const RecordLayout& layout = file->database->layout();
    std::vector<std::optional<FieldValue>> converted;
    // Values are converted before reading, so a kind mismatch fails without touching the record.
    if (!convertValues(layout, values, converted)) return fail(err::kKindMismatch);
    // A record that cannot be read is rewritten only when every field gets
    // a new value; otherwise its unreadable fields would silently turn zero.
    std::string_view stored;
    std::string record;
    if (int code = file->database->readRecord(file->index(), stored)) {
        if (!coversEveryField(layout, converted)) return fail(code);
        record = layout.zeroRecord();
    } else {
        record = stored;
    }
    applyValues(layout, converted, record);
    // The whole record is written back at the same index.
    return fail(file->database->update(file->index(), record));
}

// Reading never ends in a wrong kind: a caller that checks the kind against
// its field's type and stops the program when they differ must not be
// stopped by a mere missing file or name.
// - No current file (the user file was closed by its alias while the
//   work-log file stayed open): the zero value in the kind a field of that
//   name has in a still-open file, else in the program's two record files,
//   else Text; error -67.
// - No field of that name in the current file: a zero Text value; error -40.
FieldValue RecordStore::ReadField(const std::string& fieldName) {
    OpenFile* file = impl_->current;
    if (!file) {
        fail(err::kNoCurrentFile);
        // The kind comes from typeWithoutCurrentFile, so it matches what the field would hold if
        // its file were current.
        return ZeroValue(impl_->typeWithoutCurrentFile(fieldName));
    }
    const RecordLayout& layout = file->database->layout();
    const auto index = layout.find(fieldName);
    if (!index) {
        fail(err::kFieldNotFound);
        return ZeroValue(FieldType::Text);
    }
    std::string_view record;
    const int code = readableRecord(*file, record);
    // The last error becomes the read's code, kNone included.
    fail(code);
    // On a failed read the zero value still has the field's kind.
    return code == err::kNone ? layout.read(record, *index) : ZeroValue(layout.fields()[*index].type);
}

bool RecordStore::WriteField(const std::string& fieldName, const FieldValue& value) {
    OpenFile* file = impl_->current;
    // WriteField reports kFileNotOpen and kNoSuchField, not the kNoCurrentFile and kFieldNotFound
    // that ReadField uses.
    if (!file) return fail(err::kFileNotOpen);
    const RecordLayout& layout = file->database->layout();
    const auto index = layout.find(fieldName);
    if (!index) return fail(err::kNoSuchField);
    if (!file->onRecord()) return fail(err::kNoCurrentRecord);
    // The list holds index + 1 entries with only the named one set; for a field at index 3 that is
    // 4 entries, with [3] set. Modify then leaves every other field as stored.
    FieldValues values(*index + 1);
    values[*index] = value;
    return Modify(values);
}

bool RecordStore::Delete() {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    if (!file->onRecord()) return fail(err::kNoCurrentRecord);
    return fail(file->database->markDeleted(file->index()));
}

bool RecordStore::PurgeDeleted() {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    if (int code = file->database->purgeDeleted()) return fail(code);
    // Purging renumbers the records, so the position goes back to the first.
    file->position = 0;
    return fail(err::kNone);
}

bool RecordStore::ReadAll(const std::function<bool(const RecordRead&)>& visit) {
    // With no current file the list is empty, and the ReadAll below then fails with
    // kNoCurrentFile.
    std::vector<std::size_t> every(impl_->current ? impl_->current->database->layout().fieldCount() : 0);
    for (std::size_t field = 0; field < every.size(); ++field) every[field] = field;
    return ReadAll(every, visit);
}

bool RecordStore::ReadAll(const std::vector<std::size_t>& fields, const std::function<bool(const RecordRead&)>& visit) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    const RecordLayout& layout = file->database->layout();
    RecordRead read;
    // The values of one record are overwritten by the next, so their texts
    // keep their storage; a failed read hands over none and parks them. The
    // fields not asked for keep their zero values throughout.
    std::vector<FieldValue> parked;
    for (const FieldDefinition& field : layout.fields()) parked.push_back(ZeroValue(field.type));
    std::vector<std::size_t> chosen;
    // Field indexes outside the layout are dropped without an error.
    for (std::size_t field : fields)
        if (field < layout.fieldCount()) chosen.push_back(field);
    // Straight from the ordered walk: one call less a record than through
    // ReadAllInPlace.
    const int code = file->database->readInOrder([&](std::size_t index, int readCode, std::string_view record) {
        read.recordNumber = static_cast<int>(index + 1);
        read.code = readCode;
        // read.values holds the live set after a good read and is empty after a failed one. A good
        // read with an empty set swaps the parked values in; a failed read with a full set parks
        // them, so visit sees empty values whenever a read fails.
        if ((readCode == err::kNone) == read.values.empty()) read.values.swap(parked);
        if (!read.values.empty())
            for (std::size_t field : chosen) layout.readInto(record, field, read.values[field]);
        return visit(read);
    });
    return fail(code);
}

bool RecordStore::ReadAllInPlace(const std::function<bool(const RecordInPlace&)>& visit) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    RecordInPlace read;
    // The layout pointer and record view are borrowed from the database, so a RecordInPlace is
    // good only inside visit.
    read.layout_ = &file->database->layout();
    const int code = file->database->readInOrder([&](std::size_t index, int readCode, std::string_view record) {
        read.recordNumber = static_cast<int>(index + 1);
        read.code = readCode;
        read.record_ = record;
        return visit(read);
    });
    return fail(code);
}

bool RecordStore::ReadRecordInPlace(int recordNumber, const std::function<void(const RecordInPlace&)>& visit) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    // Record number 0 and numbers past the count both give kPastEnd.
    if (recordNumber < 1 || recordNumber > file->count()) return fail(err::kPastEnd);
    RecordInPlace read;
    read.layout_ = &file->database->layout();
    read.recordNumber = recordNumber;
    if (int code = file->database->readRecord(static_cast<std::size_t>(recordNumber - 1), read.record_))
        return fail(code);
    // visit runs only after a successful read.
    visit(read);
    return fail(err::kNone);
}

bool RecordStore::PeekDateTimes(std::size_t field, const std::function<bool(int recordNumber, DateTime value)>& visit) {
    OpenFile* file = impl_->current;
    if (!file) return fail(err::kNoCurrentFile);
    const RecordLayout& layout = file->database->layout();
    if (field >= layout.fieldCount() || layout.fields()[field].type != FieldType::DateTime)
        return fail(err::kKindMismatch);
    const int code = file->database->peekInOrder(
        layout.offset(field), sizeof(std::uint64_t), [&](std::size_t index, std::string_view bytes) {
            return visit(static_cast<int>(index + 1), RecordLayout::dateTimeOfBytes(bytes));
        });
    return fail(code);
}

namespace {

// The records of the current file by day, from the day of `latest` down to
// that of `earliest` (see RecordStore::RecordsByDay).
bool recordsByDay(OpenFile* file, std::size_t field, DateTime latest, DateTime earliest,
                  const std::function<bool(DateTime day, const std::vector<int>& recordNumbers)>& visit) {
    if (!file) return fail(err::kNoCurrentFile);
    const RecordLayout& layout = file->database->layout();
    if (field >= layout.fieldCount() || layout.fields()[field].type != FieldType::DateTime)
        return fail(err::kKindMismatch);
    std::vector<int> numbers;
    // Both bounds are limited to the calendar range before the walk, like stored date-times when
    // read.
    const int code = file->database->visitDays(field, LimitDateTime(latest), LimitDateTime(earliest),
                                               [&](DayNumber day, const std::vector<std::size_t>& indexes) {
                                                   // `numbers` is reused from day to day and rebuilt as
                                                   // 1-based record numbers.
                                                   numbers.clear();
                                                   for (const std::size_t index : indexes)
                                                       numbers.push_back(static_cast<int>(index + 1));
                                                   return visit(static_cast<DateTime>(day), numbers);
                                               });
    return fail(code);
}

} // namespace

bool RecordStore::RecordsByDay(std::size_t field, DateTime latest,
                               const std::function<bool(DateTime day, const std::vector<int>& recordNumbers)>& visit) {
    // kMinDateTime as the earliest day covers every day from `latest` down.
    return recordsByDay(impl_->current, field, latest, kMinDateTime, visit);
}

bool RecordStore::RecordsOfDate(std::size_t field, DateTime day, std::vector<int>& recordNumbers) {
    // The list is cleared first, so a date with no records leaves it empty.
    recordNumbers.clear();
    return recordsByDay(impl_->current, field, day, day, [&](DateTime, const std::vector<int>& numbers) {
        recordNumbers = numbers;
        // The numbers of the day visited are copied, and false is returned after that one day.
        return false;
    });
}

std::string_view RecordStore::RecordInPlace::text(std::size_t field) const {
    // A record that failed to read gives empty text here, and 0 from dateTime and integer.
    return code == err::kNone ? layout_->text(record_, field) : std::string_view();
}

DateTime RecordStore::RecordInPlace::dateTime(std::size_t field) const {
    return code == err::kNone ? layout_->dateTime(record_, field) : 0.0;
}

std::int32_t RecordStore::RecordInPlace::integer(std::size_t field) const {
    return code == err::kNone ? layout_->integer(record_, field) : 0;
}

void RecordStore::FlushCache() {
    fail(err::kNone);
    // Only the current file is flushed; FlushAllCaches flushes every open file.
    if (impl_->current) impl_->current->database->flush();
}

void RecordStore::FlushAllCaches() {
    fail(err::kNone);
    for (const auto& file : impl_->files) file->database->flush();
}

bool RecordStore::HasCurrentFile() const { return impl_->current != nullptr; }

std::optional<RecordStore::FieldPosition> RecordStore::FindField(const std::string& fieldName) const {
    if (!impl_->current) return std::nullopt;
    const RecordLayout& layout = impl_->current->database->layout();
    const auto index = layout.find(fieldName);
    if (!index) return std::nullopt;
    // Returns both the index and the type, so a caller can go on to the in-place readers.
    return FieldPosition{*index, layout.fields()[*index].type};
}

std::string RecordStore::CurrentFilePath() const { return impl_->current ? impl_->current->path : std::string(); }

bool RecordStore::MakeCurrent(const std::string& path) {
    // The match is on the full path, not the alias, so a relative path to an open file works.
    const std::string full = fullPath(path);
    for (const auto& file : impl_->files) {
        if (file->path != full) continue;
        impl_->current = file.get();
        return fail(err::kNone);
    }
    // When no open file has that path, the current file stays as it was.
    return fail(err::kFileNotOpen);
}

} // namespace qs
