#pragma once
// The record store: record files of named, typed, fixed-width fields, kept
// in append order and addressed by 1-based record number. Of all open files
// one is current, and every record operation acts on the current record of
// the current file. Every operation resets the calling thread's last error
// and sets it when it fails; logical results are true exactly when the last
// error code is 0 afterwards. Texts are GBK bytes; widths count bytes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/DateTime.h"
#include "store/FieldTypes.h"
#include "store/Journal.h"

namespace qs {

class RecordLayout;

class RecordStore {
public:
    RecordStore();
    ~RecordStore(); // closes every open file
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // The one store that all windows of the program share.
    static RecordStore& Shared();

    bool Create(const std::string& path, const std::vector<FieldDefinition>& fields);
    // Creates the file already sealed with the access password and holding
    // its first records, in one step: a crash leaves no file, or the whole
    // file with its password and records.
    bool Create(const std::string& path, const std::vector<FieldDefinition>& fields, const std::string& password,
                const std::vector<FieldValues>& records = {});
    bool Open(const std::string& path, const std::string& alias, const std::string& password = {});
    void Close();
    void Close(const std::string& alias);
    bool SetAccessPassword(const std::string& password);

    int RecordCount();
    int RecordNumber();
    bool GoFirst();
    bool GoLast();
    bool GoTo(int recordNumber);
    bool Skip(int step = 1);

    bool AddBlankRecord();
    bool AddRecord(const FieldValues& values);
    // Appends several records in one commit: all of them or none; the last
    // becomes current. For bulk loading (imports, tests, benchmarks).
    bool AddRecords(const std::vector<FieldValues>& records);
    // The same for `count` records made one at a time, so that a large load
    // never holds them all: `produce(index, values)` fills the values of the
    // record at `index` (0-based, in order) when its turn comes. False from
    // `produce` ends the load with nothing added and -63; values of the
    // wrong kind end it with -72.
    bool AddRecords(std::size_t count, const std::function<bool(std::size_t index, FieldValues& values)>& produce);
    bool Modify(const FieldValues& values);

    // Journaled writes: changes of records of the current file with the
    // entries a journal (a room above) writes of them, in one commit: all
    // of it or nothing, whatever stops the program on the way.
    //
    // A record's identity is its row id: it never changes while the record
    // lives, whatever records before it come and go, and once a journal
    // entry names it no other record takes it.
    struct RecordWrite {
        enum class Kind { Add, Modify, Remove };
        RecordWrite() = default;
        RecordWrite(Kind kind, std::int64_t identity, FieldValues values, std::optional<std::size_t> addedBy = {})
            : kind(kind), identity(identity), values(std::move(values)), addedBy(addedBy) {}
        Kind kind = Kind::Add;
        std::int64_t identity = 0; // Modify and Remove: the record's identity
        FieldValues values;        // Add: as AddRecord; Modify: as Modify (nullopt keeps a field)
        // Modify and Remove of a record that an earlier Add of the same
        // Write made, whose identity is given only as it is written: that
        // Add's index (as `produce` counts), in place of `identity`.
        std::optional<std::size_t> addedBy;
    };
    // A record as written, told to the journal: its identity, its number
    // (where it is now, or was until it was removed), and its values in
    // field order before (null for an addition, or a record that could not
    // be read) and after (null for a removal). They hold for the call only.
    struct RecordChangeSeen {
        RecordWrite::Kind kind = RecordWrite::Kind::Add;
        std::int64_t identity = 0;
        int recordNumber = 0;
        const std::vector<FieldValue>* before = nullptr;
        const std::vector<FieldValue>* after = nullptr;
        // Whether the record before is as an earlier modification of the
        // same Write left it: `before` holds the values that modification's
        // `after` did.
        bool beforeWritten = false;
    };
    // What a journaled write calls inside its transaction: `begin` with the
    // journal's last entry (null when it has none) before any record is
    // written, `record` after each record, `end` after the last. Each may
    // append entries through `append`; returning a code other than 0 (a
    // store code) abandons the write with that code.
    class RecordJournal {
    public:
        virtual ~RecordJournal() = default;
        virtual int begin(const JournalRead* last, const JournalAppend& append) = 0;
        virtual int record(const RecordChangeSeen& change, const JournalAppend& append) = 0;
        virtual int end(const JournalAppend& append) = 0;
    };
    // Writes `count` changes made one at a time by `produce(index, write)`
    // (false ends the write with nothing done and -63), in one commit with
    // the journal's entries. Each change finds the records as the changes
    // before it in the same call left them: it may modify or remove a
    // record an earlier one added (by `addedBy`, or by the identity the
    // journal was told), and a modification starts from the values the
    // earlier ones gave. Values of the wrong kind end it with -72, an
    // identity the file does not hold (nor an earlier Add made), or an
    // `addedBy` that names no earlier Add, with -60. Afterwards the current
    // record is the last one added or modified; the first when that one was
    // removed again, or after removals alone. With count 0 the journal still
    // runs (an entry of its own).
    bool Write(std::size_t count, const std::function<bool(std::size_t index, RecordWrite& write)>& produce,
               RecordJournal& journal);
    bool Write(const std::vector<RecordWrite>& writes, RecordJournal& journal);

    // The identity of record `recordNumber` of the current file; 0 when
    // there is no such record. Sets no error.
    std::int64_t RecordIdentity(int recordNumber) const;
    // The number of the record with that identity; 0 when none has it.
    int RecordNumberOf(std::int64_t identity) const;
    // The current file's fields (names in GBK), in order; none without one.
    std::vector<FieldDefinition> Fields() const;
    // Visits the current file's journal entries that `query` selects, in
    // number order; `visit` returns false to stop. A file that never had a
    // journaled write has none. False with -67 when no file is current.
    bool ReadJournal(const JournalQuery& query, const std::function<bool(const JournalRead&)>& visit);

    FieldValue ReadField(const std::string& fieldName);
    bool WriteField(const std::string& fieldName, const FieldValue& value);
    bool Delete();
    bool PurgeDeleted();

    // One record as ReadAll hands it over: its 1-based number and either
    // its values in field order (code 0) or the code of the failed read
    // (values empty), for instance a damaged payload.
    struct RecordRead {
        int recordNumber = 0;
        int code = 0;
        std::vector<FieldValue> values;
    };
    // Reads every record of the current file in order, first to last,
    // without moving its current record. `visit` returns false to stop
    // early. A record that cannot be read is handed over with its code and
    // does not stop the read. False with -67 when no file is current.
    // One forward pass over the file; the record handed over holds only for
    // the call, and `visit` must not write to, or close, the current file.
    bool ReadAll(const std::function<bool(const RecordRead&)>& visit);
    // The same for a reader that uses a few fields: only the fields at the
    // positions `fields` (as FindField gives them) are read out of each
    // record, and the values at the others stay the zero values of their
    // types. A position past the last field is passed over.
    bool ReadAll(const std::vector<std::size_t>& fields, const std::function<bool(const RecordRead&)>& visit);

    // One record as ReadAllInPlace hands it over: its number, the code of
    // its read, and its fields read in place from the record's bytes. A
    // field of another type, or of a record that could not be read, reads
    // as a zero value. The fields hold for the call only.
    class RecordInPlace {
    public:
        int recordNumber = 0;
        int code = 0;
        std::string_view text(std::size_t field) const; // up to its first zero byte
        DateTime dateTime(std::size_t field) const;
        std::int32_t integer(std::size_t field) const;

    private:
        friend class RecordStore;
        const RecordLayout* layout_ = nullptr;
        std::string_view record_;
    };
    // ReadAll without copying every value out of every record, for readers
    // that use a few fields of each: the same pass, the same records.
    bool ReadAllInPlace(const std::function<bool(const RecordInPlace&)>& visit);

    // Reads record `recordNumber` of the current file in place without
    // moving its current record: `visit` gets it when it can be read. False
    // with the read's code when it cannot, -67 when no file is current, and
    // -10 for a number out of range.
    bool ReadRecordInPlace(int recordNumber, const std::function<void(const RecordInPlace&)>& visit);

    // A first look at one date-time field of every record of the current
    // file, in order, without opening the records' seals: a tenth of the
    // work of ReadAllInPlace for a reader that looks for the few records
    // with a given date. Nothing it shows is checked, so a damaged record
    // may show any value; a reader trusts a record found this way only once
    // ReadRecordInPlace has read it. A record that cannot be read at all is
    // passed over. False with -67 when no file is current, -72 for a field
    // that is not a date-time.
    bool PeekDateTimes(std::size_t field, const std::function<bool(int recordNumber, DateTime value)>& visit);

    // The records of the current file by the day of a date-time field,
    // found without reading them: the file keeps an index of the days of the
    // field last asked for, trusted only while it is as the program's last
    // write left it and built again from a first look at every record (as
    // PeekDateTimes) otherwise. From the day of `latest` down, each day that
    // records fall on, latest first, with the numbers of its records in file
    // order; `visit` returns false to stop. As with PeekDateTimes, a damaged
    // record may show on any day, and a reader trusts a record found so only
    // once ReadRecordInPlace has read it. False with -67 when no file is
    // current, -72 for a field that is not a date-time.
    bool RecordsByDay(std::size_t field, DateTime latest,
                      const std::function<bool(DateTime day, const std::vector<int>& recordNumbers)>& visit);
    // The numbers of the records whose field `field` falls on the day of
    // `day`, in file order, found as RecordsByDay finds them.
    bool RecordsOfDate(std::size_t field, DateTime day, std::vector<int>& recordNumbers);

    void FlushCache();
    void FlushAllCaches();

    // Whether a file is current (no error is set either way).
    bool HasCurrentFile() const;

    // Where the current file's field of that name is, found without regard
    // to case: the position at which ReadAll hands over its value, and its
    // type. Nothing when no file is current or it has no such field; no
    // error is set either way.
    struct FieldPosition {
        std::size_t index = 0;
        FieldType type = FieldType::Text;
    };
    std::optional<FieldPosition> FindField(const std::string& fieldName) const;

    // The full path of the current file; empty when none is current.
    std::string CurrentFilePath() const;

    // Makes an open file current again, at the record it was on. Fails with
    // -66 when no open file has that full path. Windows that open and close
    // another file on the shared store use this to give the cursor back.
    bool MakeCurrent(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The calling thread's last error, shared by every RecordStore.
int LastErrorCode();
std::string LastErrorMessage(); // GBK; empty for code 0

// The message of a store error code (GBK): empty for 0, "未知错误" for a
// code not in the table.
std::string StoreError(int code);

} // namespace qs
