#include "reports/core/WorkLog.h"

#include <algorithm>
#include <optional>

#include "store/RecordFiles.h"
#include "store/Vocabulary.h"

namespace qs::reports {
namespace {

// Where the current file keeps each work-log field, found by name; nothing
// when a field is missing or of another type (the file is no work log).
std::optional<WorkLogPositions> positionsOf(const RecordStore& store) {
    namespace field = worklog::field;
    const std::pair<int, const std::string*> names[] = {{field::Name, &worklog::kName},
                                                        {field::CompanyName, &worklog::kCompanyName},
                                                        {field::CompanyAddress, &worklog::kCompanyAddress},
                                                        {field::DateJoined, &worklog::kDateJoined},
                                                        {field::WorkDate, &worklog::kWorkDate},
                                                        {field::ClockIn, &worklog::kClockIn},
                                                        {field::ClockOut, &worklog::kClockOut},
                                                        {field::OvertimeStart, &worklog::kOvertimeStart},
                                                        {field::OvertimeEnd, &worklog::kOvertimeEnd},
                                                        {field::Notes, &worklog::kNotes},
                                                        {field::Modified, &worklog::kModified}};
    static_assert(std::size(names) == field::Count);
    WorkLogPositions at{};
    for (const auto& [position, name] : names) {
        const auto found = store.FindField(*name);
        if (!found || found->type != worklog::kFields[static_cast<std::size_t>(position)].type) return std::nullopt;
        at[static_cast<std::size_t>(position)] = found->index;
    }
    return at;
}

} // namespace

bool ReadWorkLog(RecordStore& store, WorkLog& log, WorkLogTexts texts) {
    // The days of an earlier read are decoded over, so that their texts keep
    // their storage; the ones left over go at the end.
    std::vector<WorkDay> records = std::move(log.records);
    log = {};
    std::size_t used = 0;
    if (store.HasCurrentFile()) records.reserve(static_cast<std::size_t>(std::max(0, store.RecordCount())));
    const std::optional<WorkLogPositions> positions = positionsOf(store);
    WorkDayDecoder decoder(texts);
    // Read in place: only the fields a day holds are taken out of each
    // record, and its texts are converted straight from the record's bytes.
    const bool read = store.ReadAllInPlace([&](const RecordStore::RecordInPlace& record) {
        if (record.code != 0 || !positions) {
            log.unread.push_back({record.recordNumber, record.code != 0 ? record.code : err::kRecordReadFailed});
            return true;
        }
        // Decoded in place: a day is large enough for a move to count.
        decoder.Decode(record, *positions, used < records.size() ? records[used] : records.emplace_back());
        ++used;
        return true;
    });
    records.resize(used);
    log.records = std::move(records);
    return read;
}

} // namespace qs::reports
