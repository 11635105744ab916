#pragma once
// The calendar book: the third record file beside the work-log and user
// files (CAL.edb), sealed with the same access password and written through
// the same record store. It holds what the user adds to the working
// calendar: leave marks (调休, 年假, 病假, 事假, other leave), the kinds of
// dates marked by hand, the holiday arrangements imported after the
// program was built, and why overtime was worked on a date (加班说明).
// The work-log file is never touched.
//
// The book keeps its own RecordStore, so opening it never moves the shared
// record cursor of the windows. Every change is durable before it returns;
// a change that fails leaves both the file and the book as they were.
//
// Every change is one change of the book's own history (history/core/
// History.h), in the same commit as its records: leave marks and hand marks
// set or cleared and 加班说明 as 录入, arrangements as 导入 with the file's
// name and SHA-256. Each record the book adds carries a record id in its
// entry (MarkRecordId): what the record is, not a random one, so that two
// books that mark one day while apart name the mark alike. A book written
// before its history begins it with 起始 at its first change.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/core/Arrangement.h"
#include "calendar/core/CivilDate.h"
#include "calendar/core/DayKind.h"
#include "calendar/core/Leave.h"
#include "calendar/core/OvertimeNote.h"
#include "calendar/core/WorkingCalendar.h"
#include "history/core/Entry.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs::calendar {

class CalendarBook {
public:
    CalendarBook();
    ~CalendarBook();
    CalendarBook(const CalendarBook&) = delete;
    CalendarBook& operator=(const CalendarBook&) = delete;

    // Opens the book at `path` (CalendarBookPath() by default) and reads it
    // whole, making an empty one first when there is none. False with the
    // store's code in lastError() when it cannot be opened or read.
    bool Open(const std::string& path = qs::CalendarBookPath());
    void Close();
    bool IsOpen() const;
    int lastError() const { return lastError_; }

    // One mark per date; in date order.
    const std::map<Date, LeaveMark>& leaveMarks() const { return leave_; }
    const std::map<Date, DayKind>& handKinds() const { return handKinds_; }
    const OvertimeNotes& overtimeNotes() const { return notes_; }
    std::vector<OvertimeNote> OvertimeNotesOf(int year, int month) const {
        return OvertimeNotesOfMonth(notes_, year, month);
    }
    // The imported arrangements, merged (a later import replaces the years it
    // covers); its source names the files of the years it holds, in the
    // order they were imported.
    const Arrangement& imported() const { return imported_; }
    // The source of the import that brought `year` (the file's name), empty
    // for a year no import holds.
    std::string sourceOf(int year) const;
    // The years whose imported arrangement the file holds but that cannot be
    // read (damaged, or written by a version that kept what it could not
    // read back), in order. They are left out of imported(), the other years
    // stay, and the packaged arrangement counts for them where it has them;
    // importing such a year again mends it.
    const std::vector<int>& unreadableYears() const { return unreadableYears_; }

    // Each replaces what the date had.
    bool SetLeave(const LeaveMark& mark);
    bool ClearLeave(Date date);
    bool SetHandKind(Date date, DayKind kind);
    bool ClearHandKind(Date date);
    // Keeps the note trimmed (TrimmedOvertimeNote) in place of the date's;
    // a blank note clears it. A note that does not fit (OvertimeNoteFits)
    // is refused (kKindMismatch) before anything is written.
    bool SetOvertimeNote(const OvertimeNote& note);
    bool ClearOvertimeNote(Date date);
    // Keeps the years `arrangement` covers, replacing those years of earlier
    // imports. An arrangement that ArrangementProblem refuses, or whose years
    // would not read back as the file keeps them, is refused (kKindMismatch)
    // before anything is written.
    // The history names the import by the arrangement's source.
    bool ImportArrangement(const Arrangement& arrangement);
    // The same for an arrangement read from a file: the history names the
    // file and the SHA-256 of its bytes.
    bool ImportArrangement(const Arrangement& arrangement, const std::string& fileName, std::string_view fileBytes);

    // The packaged arrangement, then the imported ones, then the hand marks.
    WorkingCalendar MakeCalendar() const;

private:
    // What each record of the file holds, by record number less one.
    struct Slot {
        enum class Holds { Other, Leave, HandKind, Arrangement, OvertimeNote } holds = Holds::Other;
        int dayNumber = 0; // a leave mark's, hand mark's or overtime note's date
        int year = 0;      // an arrangement part's year
    };

    // The writes of one change, with the slots they remove and add.
    struct Change {
        std::vector<RecordStore::RecordWrite> writes;
        std::vector<std::size_t> removed;
        std::vector<Slot> added;
    };

    bool Load();
    bool Ready();
    void NoteFile();
    bool Fail();
    std::vector<std::size_t> SlotsOf(Slot::Holds holds, int dayNumber) const;
    static FieldValues DateRecord(Date date, std::string_view category, int minutes, std::string content);
    bool Commit(const Change& change, const history::Source& source);
    bool ChangeDate(Slot::Holds holds, Date date, std::optional<FieldValues> values, const history::Source& source);
    void RebuildImported();
    bool ChangeOvertimeNote(Date date, const std::optional<OvertimeNote>& note);
    bool ImportArrangement(const Arrangement& arrangement, const history::Source& source);
    std::string JoinedSources() const;

    std::unique_ptr<RecordStore> store_;
    std::string path_;              // as opened
    unsigned long long device_ = 0; // the file opened, to tell it from one put in its place
    unsigned long long inode_ = 0;
    long long size_ = 0;     // and as it was written last
    long long modified_ = 0; // nanoseconds
    std::vector<Slot> slots_;
    std::map<int, std::string> yearTexts_;   // each imported year's arrangement lines, as stored
    std::map<int, std::string> yearSources_; // each imported year's own source
    std::vector<int> unreadableYears_;
    std::map<Date, LeaveMark> leave_;
    std::map<Date, DayKind> handKinds_;
    OvertimeNotes notes_;
    Arrangement imported_;
    int lastError_ = 0;
};

// Opens the book's record file at `path` in `store`, as its current file,
// without reading its records, making an empty book first when there is
// none: what Open does before it reads. False, with the store's code in
// `error` (or -40 for a record file of other fields, which is closed again),
// when it cannot be made or opened or is no calendar book.
bool OpenBookFile(RecordStore& store, const std::string& path, int& error);

// The id of the book's record with `values` (as the history keeps them): the
// same on every machine for what it marks, whatever it holds. A leave mark,
// a hand-marked kind and a 加班说明 are named by their kind and day; a part
// of an imported arrangement by its year and the part's number. "" for a
// record that is none of these.
std::string MarkRecordId(const history::RecordTexts& values);
// What the record is, as a list of conflicts names it beside its day:
// "请假", "日期类型", "加班说明", "节假日安排"; "" for none of these.
std::string MarkKindText(const history::RecordTexts& values);

// The 加班说明 of a month as a file of their own (OvertimeNotesMonthJson),
// read from the book at `path` without making one: a missing book has no
// notes. Nothing, with the store's code in `bookError`, when the book
// cannot be read.
std::optional<std::string> ReadMonthOvertimeNotesJson(int year, int month, int& bookError,
                                                      const std::string& path = qs::CalendarBookPath());

// "2027 年导入的节假日安排已损坏，无法读取，请重新导入": said wherever a year of
// CalendarBook::unreadableYears() is shown.
std::string UnreadableArrangementText(int year);

} // namespace qs::calendar
