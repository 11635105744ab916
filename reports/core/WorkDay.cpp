/*
 * Turns one stored work-log record into a WorkDay, whether it comes as a vector of field values or
 * is read in place at known field positions. Both forms go through the one template decode, which
 * reaches fields only through an adapter's text and dateTime by field index. Name, company and
 * address are converted from GBK through a per-decoder cache, converted again only when the stored
 * bytes change. The times and notes are converted into the day's own strings, so a reused day
 * keeps their storage. The hours are read during decoding, and WithoutNotes leaves the notes in
 * stored form until ConvertNotes.
 */
#include "reports/core/WorkDay.h"

#include <algorithm>

#include "store/Gbk.h"
#include "store/Vocabulary.h"

namespace qs::reports {
namespace {

namespace field = worklog::field;

// Only the count, the work date and the seven text fields are checked; the company address, date
// joined and modified stamp may hold any kind, and FromValues reads a mismatch there as an empty
// text or the zero date.
bool isWorkLogRecord(const std::vector<FieldValue>& values) {
    if (values.size() != field::Count || values[field::WorkDate].kind != ValueKind::DateTime) return false;
    for (std::size_t text : {field::Name, field::CompanyName, field::ClockIn, field::ClockOut, field::OvertimeStart,
                             field::OvertimeEnd, field::Notes})
        if (values[text].kind != ValueKind::Text) return false;
    return true;
}

// The stored fields of a record handed over as values, in field order. The
// fields no reader of hours needs are taken as they come: a value of another
// kind reads as the zero date or an empty text.
struct FromValues {
    const std::vector<FieldValue>& values;
    std::string_view text(std::size_t at) const {
        return values[at].kind == ValueKind::Text ? std::string_view(values[at].text) : std::string_view();
    }
    DateTime dateTime(std::size_t at) const {
        return values[at].kind == ValueKind::DateTime ? values[at].dateTime : 0.0;
    }
};

// The same, of a record read in place at the positions given.
struct InPlace {
    const RecordStore::RecordInPlace& record;
    const WorkLogPositions& at;
    std::string_view text(std::size_t field) const { return record.text(at[field]); }
    DateTime dateTime(std::size_t field) const { return record.dateTime(at[field]); }
};

// Converts into `out`, which keeps its storage: a typed time is mostly
// ASCII, the same bytes in both.
void convertInto(std::string& out, std::string_view gbk) {
    // Bytes below 0x80 are the same in GBK and UTF-8, so an all-ASCII time such as "08:30" is
    // copied without converting.
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.assign(gbk);
        return;
    }
    // Gives room for three UTF-8 bytes per stored byte, then shrinks to the length GbkToUtf8
    // reports.
    out.resize(gbk.size() * 3);
    out.resize(GbkToUtf8(gbk, out.data()));
}

} // namespace

// hours_ is left empty here, so Hours() reads the times on its first call.
WorkDay MakeWorkDay(int recordNumber, CivilDate workDate, TimeTexts times, std::string notes) {
    WorkDay day;
    day.recordNumber = recordNumber;
    day.workDate = workDate;
    day.times = std::move(times);
    day.notes = std::move(notes);
    return day;
}

const std::string& WorkDayDecoder::utf8(Kept& kept, std::string_view stored) {
    // `any` marks that the cache holds a conversion, so the first call always converts.
    if (!kept.any || kept.stored != stored) {
        kept.any = true;
        kept.stored = stored;
        kept.utf8 = GbkToUtf8(stored).text;
    }
    return kept.utf8;
}

template <class Fields>
void WorkDayDecoder::decode(int recordNumber, const Fields& stored, WorkDay& day) {
    day.recordNumber = recordNumber;
    day.workDate = CivilDateOf(stored.dateTime(field::WorkDate));
    day.dateJoined = CivilDateOf(stored.dateTime(field::DateJoined));
    day.modified = LimitDateTime(stored.dateTime(field::Modified));
    // Cleared because a day from an earlier read may be decoded over; only MarkLateEntries sets it
    // again.
    day.late = 0;
    day.name = utf8(name_, stored.text(field::Name));
    day.companyName = utf8(company_, stored.text(field::CompanyName));
    convertInto(day.times.clockIn, stored.text(field::ClockIn));
    convertInto(day.times.clockOut, stored.text(field::ClockOut));
    convertInto(day.times.overtimeStart, stored.text(field::OvertimeStart));
    convertInto(day.times.overtimeEnd, stored.text(field::OvertimeEnd));
    // Overwrites any hours a reused day still holds, so Hours() never returns those of another
    // record.
    day.hours_ = ReadRecordHours(day.times);
    if (texts_ == WorkLogTexts::All) {
        convertInto(day.notes, stored.text(field::Notes));
        day.storedNotes.clear();
        day.companyAddress = utf8(address_, stored.text(field::CompanyAddress));
    } else {
        day.notes.clear();
        // The raw GBK bytes; notes stays empty until ConvertNotes.
        day.storedNotes = stored.text(field::Notes);
        day.companyAddress.clear();
    }
}

bool WorkDayDecoder::Decode(int recordNumber, const std::vector<FieldValue>& values, WorkDay& day) {
    if (!isWorkLogRecord(values)) return false;
    decode(recordNumber, FromValues{values}, day);
    return true;
}

void WorkDayDecoder::Decode(const RecordStore::RecordInPlace& record, const WorkLogPositions& positions, WorkDay& day) {
    decode(record.recordNumber, InPlace{record, positions}, day);
}

void ConvertNotes(WorkDay& day) {
    // Empty when the notes are already converted, or when the stored notes are empty.
    if (day.storedNotes.empty()) return;
    convertInto(day.notes, day.storedNotes);
    day.storedNotes.clear();
}

} // namespace qs::reports
