#include "reports/core/WorkLog.h"

#include <algorithm>

#include "store/Vocabulary.h"

namespace qs::reports {

bool ReadWorkLog(RecordStore& store, WorkLog& log, WorkLogTexts texts) {
    log = {};
    if (store.HasCurrentFile()) log.records.reserve(static_cast<std::size_t>(std::max(0, store.RecordCount())));
    WorkDayDecoder decoder(texts);
    return store.ReadAll([&](const RecordStore::RecordRead& read) {
        if (read.code != 0) {
            log.unread.push_back({read.recordNumber, read.code});
            return true;
        }
        // Decoded in place: a day is large enough for a move to count.
        if (!decoder.Decode(read.recordNumber, read.values, log.records.emplace_back())) {
            log.records.pop_back();
            log.unread.push_back({read.recordNumber, err::kRecordReadFailed});
        }
        return true;
    });
}

} // namespace qs::reports
