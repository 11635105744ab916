#pragma once
// The history as the command line and the windows show it: an entry as a
// line of text, and the history as JSON for scripts (the contract of
// `qingsong history --format json`).
#include <string>
#include <vector>

#include "history/core/Entry.h"
#include "history/core/History.h"

namespace qs::history {

// "起始", "添加", "修改", "删除", "记录" (an entry without a change of records).
std::string ActionName(Action action);

// One line: number, moment, source, what happened to which record, and the
// fields changed, for instance
// "5  2026-12-13T09:05:03+08:00  打卡（托盘）  修改第3条记录（2026-12-12）：下班时间 “” → “18:00”".
std::string EntryText(const Entry& entry);

// {"head": {"entries", "hash"}, "entries": [{"number", "change", "at",
// "source": {"kind" (录入 …), "via", "forgotten_clock_out", "file",
// "sha256", "stamp", "backup", "replaced_head", "change"}, "action" (start,
// add, modify, delete, note), "record", "identity", "date", "changes":
// [{"field", "before", "after"}], "records" (起始), "hash", "previous"}]}.
std::string HistoryJson(const std::vector<Entry>& entries, const Head& head);

} // namespace qs::history
