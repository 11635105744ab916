#pragma once
// Values entered after their day, as the change history tells them: the
// reports mark them (事后录入 / 事后修改), so that no record looks more
// contemporaneous than it was.
//
// A record is 事后录入 when some value of it came in later than its day:
// a punch for another time or day (补录, the answer to the forgotten
// clock-out question included), an import (导入), or an addition typed after
// its work date. It is 事后修改 when it was modified after its work date's
// day: typed, or by an undo or a redo (an undone removal brings its record
// back with the marks it had). A live punch (打卡) is of its moment. A change
// another machine made (同步) is marked as its source and moment there mark
// it, not by when it arrived here. Records from before the history began
// (covered by 起始 alone) carry no mark.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/core/WorkLog.h"
#include "store/RecordStore.h"

namespace qs::reports {

// The marks of a record, as bits.
enum LateEntry : unsigned char {
    kEnteredLate = 1, // 事后录入
    kChangedLate = 2, // 事后修改
};

// "事后录入", "事后修改" for the bits set, in that order.
std::vector<std::string> LateEntryTexts(unsigned late);

// The marks of every record the history of `store`'s current file speaks
// of, by identity (RecordStore::RecordIdentity), from one pass over the
// history that opens the JSON of the typed changes only. Nothing when the
// history cannot be read (LastErrorCode()).
std::optional<std::unordered_map<std::int64_t, unsigned char>> ReadLateEntries(RecordStore& store);

// Sets WorkDay::late of each record of `log`, read from the same file of
// `store`. False, with every record unmarked, when the history cannot be
// read.
bool MarkLateEntries(RecordStore& store, WorkLog& log);

} // namespace qs::reports
