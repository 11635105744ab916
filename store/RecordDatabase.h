#pragma once
// One record file on disk: an SQLite database (rollback journal, commits
// synced together with the journal's removal from the folder) marked with the program's application id and format
// version. It holds the field list, the salt and check value of the access
// password, and the records in append order, each a sealed payload with a
// deleted mark. Every method that writes commits before it returns. A
// record file and its journal are readable by their owner alone.
// Methods return a store error code (0 on success).
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/DayIndex.h"
#include "store/Journal.h"
#include "store/RecordLayout.h"
#include "store/RowIdRuns.h"
#include "crypto/Sealing.h"

namespace qs {

class RecordDatabase {
public:
    // The application id and format version this program writes and reads.
    static constexpr std::int32_t kApplicationId = 0x51534A42; // "QSJB"
    static constexpr std::int32_t kFormatVersion = 1;
    // The most records a file may hold: a million, centuries of working
    // days, so that a record number, even one past the last record, is far
    // inside an int. A file with more is refused with -48 (its size is
    // wrong for a record file), and an append that would pass it with -63.
    static constexpr std::size_t kMaxRecords = 1'000'000;

    // Makes a new file at `path` sealed with `password` (none when empty),
    // holding the records `plaintexts` (recordSize() bytes each), replacing
    // any file there only once the new one is complete and on disk: a crash
    // leaves the old file or the whole new one, never a file without its
    // password or its first records. `fields` are valid.
    static int Create(const std::string& path, const std::vector<FieldDefinition>& fields,
                      const std::string& password = {}, const std::vector<std::string>& plaintexts = {});

    // Opens and checks the file; on success `opened` holds it.
    static int Open(const std::string& path, const std::string& password, std::unique_ptr<RecordDatabase>& opened);

    ~RecordDatabase();
    RecordDatabase(const RecordDatabase&) = delete;
    RecordDatabase& operator=(const RecordDatabase&) = delete;

    const RecordLayout& layout() const { return layout_; }
    // Whether the opening checked the whole file (its structure, every row
    // id), as it does unless the file is as this program's last write left it.
    bool checkedWhole() const { return checkedWhole_; }
    std::size_t recordCount() const { return rowIds_.size(); }

    // The plaintext of the record at `index` (0-based, in range). The last
    // record read or written is kept, so repeated reads cost nothing; the view
    // holds until the next call.
    int readRecord(std::size_t index, std::string_view& plaintext);

    // Reads every record, first to last, through one forward cursor: `visit`
    // gets each record's index and either its plaintext (code 0) or the code
    // of the failed read, and returns false to stop. The plaintext holds for
    // the call only; `visit` must not write to the file.
    int readInOrder(const std::function<bool(std::size_t index, int code, std::string_view plaintext)>& visit);

    // The bytes [offset, offset + length) of every record's plaintext, first
    // to last, through the same cursor, deciphered without opening the seals
    // (Sealer::peek): a first look that says which records to read, never
    // trusted by itself. A record whose payload is missing or too short is
    // passed over.
    int peekInOrder(std::size_t offset, std::size_t length,
                    const std::function<bool(std::size_t index, std::string_view bytes)>& visit);

    // Appends the records (plaintexts of recordSize() bytes) in one
    // transaction: all of them or none.
    int append(const std::vector<std::string>& plaintexts);
    // The same for `count` records made one at a time: `produce(index,
    // plaintext)` fills the record at `index` (0-based) when its turn comes
    // and returns 0, or a code that ends the append with nothing added. Only
    // one record's plaintext is held at a time.
    int append(std::size_t count, const std::function<int(std::size_t index, std::string& plaintext)>& produce);
    int update(std::size_t index, const std::string& plaintext);

    // One step of a journaled write: a record appended, or the record of a
    // row id rewritten or removed. Each step finds the records as the steps
    // before it in the same write left them: a row id an earlier step
    // appended is there to update or remove.
    struct Step {
        enum class Kind { Append, Update, Remove };
        Kind kind = Kind::Append;
        std::int64_t rowId = 0; // Update and Remove
        std::string plaintext;  // Append and Update: recordSize() bytes
        // Update: when set, makes `plaintext` from the record as it is at
        // this step (`current`; null, with the code of the failed read, when
        // it cannot be read), and returns 0 or a code that abandons the write.
        std::function<int(const std::string* current, int readCode, std::string& plaintext)> edit;
    };
    // A step as done, told to the journal: the record's row id, its index
    // (where it is now, or was until it was removed), and its plaintext
    // before (null for an append, or when it could not be read) and after
    // (null for a removal).
    struct StepDone {
        Step::Kind kind = Step::Kind::Append;
        std::int64_t rowId = 0;
        std::size_t index = 0;
        const std::string* before = nullptr;
        const std::string* after = nullptr;
        // Whether `before` is the plaintext an earlier update of the same
        // write wrote (and told the journal as its `after`).
        bool beforeWritten = false;
    };
    // The journal of a write, called inside its transaction: `begin` with
    // the journal's last entry (null when it has none) before any step,
    // `step` after each, `end` after the last. Each may append entries; a
    // code other than 0 abandons the whole write.
    class StepJournal {
    public:
        virtual ~StepJournal() = default;
        virtual int begin(const JournalRead* last, const JournalAppend& append) = 0;
        virtual int step(const StepDone& done, const JournalAppend& append) = 0;
        virtual int end(const JournalAppend& append) = 0;
    };
    // Runs `count` steps, made one at a time by `produce(index, step)` (0,
    // or a code that abandons the write), with the journal's entries, in one
    // transaction: all of it or nothing. A record that several steps modify
    // is written to the file once, as the last of them leaves it. A step on a row id the file does
    // not hold (nor an earlier step appended) abandons the write with -60.
    int write(std::size_t count, const std::function<int(std::size_t index, Step& step)>& produce,
              StepJournal& journal);
    // Visits the journal's entries that `query` selects, in number order;
    // `visit` returns false to stop. A file without a journal has none.
    int readJournal(const JournalQuery& query, const std::function<bool(const JournalRead&)>& visit);
    // The row id of the record at `index` (in range), and back.
    std::int64_t rowIdAt(std::size_t index) const { return rowIds_.at(index); }
    std::optional<std::size_t> indexOf(std::int64_t rowId) const { return rowIds_.indexOf(rowId); }
    // The records by the day of the date-time field `field` (in range and
    // a date-time): from the day of `latest` down to that of `earliest`,
    // each day some records fall on, latest first, with their indexes in
    // file order; `visit` returns false to stop. Found through the file's index of days when it
    // follows that field and is trusted, else through a first look at every
    // record's field (as peekInOrder), after which the index is built and
    // kept in the file. What it shows of a damaged record may be anything.
    int visitDays(std::size_t field, DateTime latest, DateTime earliest,
                  const std::function<bool(DayNumber day, const std::vector<std::size_t>& indexes)>& visit);
    // Whether the index of days was trusted, or built, and follows `field`:
    // a look-up then reads no record. For tests.
    bool daysIndexed(std::size_t field) const { return days_.trusted && days_.head.field == field; }

    // A mark counts only for the purge of this opening: a mark left by a
    // delete whose purge never ran or failed is cleared by the next purge,
    // never acted on, so a delete the user was not told about never comes
    // true later.
    int markDeleted(std::size_t index);
    int purgeDeleted();
    // Reseals every record under the new password in one transaction.
    int changePassword(const std::string& password);
    void flush();

private:
    struct Statements;

    RecordDatabase(sqlite3* db, std::string path, RecordLayout layout, SealKey key);
    bool adoptRowIds(std::string_view recorded, std::uint64_t heldBytes);
    int loadRowIds();
    const std::string* sealedPayload(std::int64_t rowId);
    int unsealRecord(std::int64_t rowId, std::string_view sealed, std::string& plaintext);
    // Drops what the reads hold of the record `rowId` (written since).
    void forgetRead(std::int64_t rowId);
    int runInTransaction(const auto& work);
    bool journalExists();
    int nextRowId(std::int64_t& rowId);
    int resealJournal(Sealer& newSealer);
    int updateRecords(const std::unordered_map<std::int64_t, std::string>& plaintexts);
    int writeInTransaction(const auto& work);

    // The index of days: what this opening knows of it. Trusted when it
    // describes the records: its head and blocks as on disk (the blocks
    // read so far kept here), or, once built here, every block here and
    // `unwritten` until a write has put them in the file.
    struct DayIndexState {
        bool trusted = false;
        bool unwritten = false;
        DayIndexHead head;
        std::map<std::int32_t, DayBlock> blocks;
    };
    // A record's day before and after a write (none before for a record
    // added, none after for one removed).
    struct DayChange {
        std::int64_t rowId = 0;
        std::optional<DayNumber> before, after;
    };
    void readDayIndexHead(std::int64_t stamp);
    int buildDayIndex(std::size_t field);
    const DayBlock* dayBlock(std::int32_t number);
    std::optional<DayNumber> dayOf(std::string_view plaintext) const;
    std::optional<DayNumber> storedDay(std::int64_t rowId);
    void noteDays(std::int64_t rowId, std::optional<DayNumber> before, const std::string* after);
    int writeDayIndex(std::int64_t stamp, DayIndexState& kept);
    std::int64_t dayBlockRowId(std::int32_t number) const;

    sqlite3* db_;
    std::string path_;
    RecordLayout layout_;
    Sealer sealer_;
    RowIdRuns rowIds_;
    bool checkedWhole_ = true;
    std::unique_ptr<Statements> statements_;
    // The row id whose plaintext is cached. Not a sentinel value: a damaged
    // file may hold any row id, 0 and negative ones included.
    std::optional<std::int64_t> cachedRowId_;
    std::string cachedPlaintext_;
    std::map<std::int64_t, std::string> readAhead_; // row id -> sealed payload
    std::vector<std::int64_t> markedRowIds_;        // marked deleted since the file was opened
    std::vector<std::int64_t> staleMarks_;          // marked on disk, but not by this opening
    DayIndexState days_;
    std::vector<DayChange> dayChanges_; // of the write under way, while the index is trusted
    bool dayChangeUnknown_ = false;     // a record's day before the write could not be told
    std::string dayBlockSecret_;        // from the key: the blocks' row ids tell nothing of their days
};

} // namespace qs
