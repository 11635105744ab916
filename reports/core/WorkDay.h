#pragma once
// One work-log record as every reader above the store takes it: texts in
// UTF-8, civil dates, the four times read once, when first asked for, with
// the hours they make.
// The stored forms (GBK texts, date-time numbers, the fixed-width time
// fields) are turned into this in one place, WorkDayDecoder.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/core/RecordHours.h"
#include "store/CivilDate.h"
#include "store/DateTime.h"
#include "store/FieldTypes.h"
#include "store/RecordStore.h"
#include "store/Vocabulary.h"

namespace qs::reports {

struct WorkDay {
    int recordNumber = 0;
    CivilDate workDate{}; // as the store limits it: a damaged value reads as the nearest date it keeps

private:
    // Beside the work date: the totals walk the days for these two alone.
    mutable std::optional<RecordHours> hours_;

public:
    CivilDate dateJoined{};
    std::string name; // UTF-8, as the remaining texts
    std::string companyName;
    std::string companyAddress; // empty when decoded WithoutNotes
    TimeTexts times;            // as typed; never changed once read (a decoded day is read at decoding)
    std::string notes;
    // A decoding WithoutNotes keeps the notes here as stored (GBK) and
    // leaves `notes` empty until ConvertNotes.
    std::string storedNotes;
    DateTime modified = 0.0; // the stamp of the last change
    // Entered or changed after its day (LateEntry bits of
    // reports/core/EnteredLate.h), as MarkLateEntries read it from the
    // change history; 0 until then.
    unsigned char late = 0;

    // The times read: their spans, readability and flags. A decoded day has
    // them read with its texts, while its record is at hand; another day
    // reads them on the first call. Kept, so no day's times are read twice.
    const RecordHours& Hours() const {
        if (!hours_) hours_ = ReadRecordHours(times);
        return *hours_;
    }

private:
    friend class WorkDayDecoder;
};

// A day that never was a record (a preview, a test).
WorkDay MakeWorkDay(int recordNumber, CivilDate workDate, TimeTexts times, std::string notes = {});

// Where each work-log field (worklog::field) is in a file's records.
using WorkLogPositions = std::array<std::size_t, worklog::field::Count>;

// Which texts a decoding turns into UTF-8. Totals need the dates and times
// alone; the notes and the address, the longest texts, cost most to
// convert: WithoutNotes keeps the notes as stored and leaves the address out.
enum class WorkLogTexts { All, WithoutNotes };

// Turns the values of work-log records, in field order, into work days.
// Name, company and address are the same from record to record for years:
// a decoder converts them once per change, not once per record.
class WorkDayDecoder {
public:
    explicit WorkDayDecoder(WorkLogTexts texts = WorkLogTexts::All) : texts_(texts) {}

    // False, with `day` untouched, when the values are not the work-log
    // fields (a count or a kind that does not match).
    bool Decode(int recordNumber, const std::vector<FieldValue>& values, WorkDay& day);
    // A record read in place (RecordStore::ReadRecordInPlace), its fields
    // where `positions` say; a field of another type reads as a zero value.
    void Decode(const RecordStore::RecordInPlace& record, const WorkLogPositions& positions, WorkDay& day);

private:
    struct Kept {
        bool any = false;
        std::string stored;
        std::string utf8;
    };
    const std::string& utf8(Kept& kept, std::string_view stored);
    template <class Fields>
    void decode(int recordNumber, const Fields& stored, WorkDay& day);

    WorkLogTexts texts_;
    Kept name_, company_, address_;
};

// Turns the stored notes of a day decoded WithoutNotes into `notes`; does
// nothing for a day whose notes are converted already.
void ConvertNotes(WorkDay& day);

} // namespace qs::reports
