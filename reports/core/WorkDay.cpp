#include "reports/core/WorkDay.h"

#include "store/Gbk.h"
#include "store/Vocabulary.h"

namespace qs::reports {
namespace {

namespace field = worklog::field;

bool isWorkLogRecord(const std::vector<FieldValue>& values) {
    if (values.size() != field::Count || values[field::WorkDate].kind != ValueKind::DateTime) return false;
    for (std::size_t text : {field::Name, field::CompanyName, field::ClockIn, field::ClockOut, field::OvertimeStart,
                             field::OvertimeEnd, field::Notes})
        if (values[text].kind != ValueKind::Text) return false;
    return true;
}

// The fields no reader of hours needs are taken as they come: a value of
// another kind reads as the zero date or an empty text.
DateTime dateTimeOr0(const FieldValue& value) { return value.kind == ValueKind::DateTime ? value.dateTime : 0.0; }
const std::string& textOf(const FieldValue& value) {
    static const std::string kNone;
    return value.kind == ValueKind::Text ? value.text : kNone;
}

std::string utf8(const FieldValue& value) { return GbkToUtf8(value.text).text; }

} // namespace

WorkDay MakeWorkDay(int recordNumber, CivilDate workDate, TimeTexts times, std::string notes) {
    WorkDay day;
    day.recordNumber = recordNumber;
    day.workDate = workDate;
    day.times = std::move(times);
    day.notes = std::move(notes);
    return day;
}

const std::string& WorkDayDecoder::utf8(Kept& kept, const std::string& stored) {
    if (!kept.any || kept.stored != stored) {
        kept.any = true;
        kept.stored = stored;
        kept.utf8 = GbkToUtf8(stored).text;
    }
    return kept.utf8;
}

bool WorkDayDecoder::Decode(int recordNumber, const std::vector<FieldValue>& values, WorkDay& day) {
    if (!isWorkLogRecord(values)) return false;
    day.recordNumber = recordNumber;
    day.workDate = CivilDateOf(values[field::WorkDate].dateTime);
    day.dateJoined = CivilDateOf(dateTimeOr0(values[field::DateJoined]));
    day.modified = LimitDateTime(dateTimeOr0(values[field::Modified]));
    day.name = utf8(name_, values[field::Name].text);
    day.companyName = utf8(company_, values[field::CompanyName].text);
    day.times = {reports::utf8(values[field::ClockIn]), reports::utf8(values[field::ClockOut]),
                 reports::utf8(values[field::OvertimeStart]), reports::utf8(values[field::OvertimeEnd])};
    day.hours_.reset(); // a day decoded over another forgets its hours
    if (texts_ == WorkLogTexts::All) {
        day.notes = reports::utf8(values[field::Notes]);
        day.storedNotes.clear();
        day.companyAddress = utf8(address_, textOf(values[field::CompanyAddress]));
    } else {
        day.notes.clear();
        day.storedNotes = values[field::Notes].text;
        day.companyAddress.clear();
    }
    return true;
}

void ConvertNotes(WorkDay& day) {
    if (day.storedNotes.empty()) return;
    day.notes = GbkToUtf8(day.storedNotes).text;
    day.storedNotes.clear();
}

} // namespace qs::reports
