#pragma once
// 校验修改记录: the check of `qingsong verify` (history/core/Verify.h) on the
// work-log file the windows have open and on the calendar book beside it,
// both verdicts told in one message box, the work log's first: intact,
// with the number of entries and the head; or broken, naming the first
// entry that breaks the history and why. A long history is checked
// under the busy pointer, with the owner's status text saying so.
#include <QString>
#include <functional>
#include <optional>

#include "history/core/Verify.h"

class QWidget;

namespace qs::history {

// The verdict as the box says it.
QString VerdictText(const Verdict& verdict);
// The calendar book's, its file named; nothing when there is no book.
QString CalendarBookVerdictText(const std::optional<Verdict>& verdict);

// Checks the store's current file and shows the verdict in a box owned by
// `owner`; `busy` (when given) is told the text to show while the check
// runs (it paints it at once: the check holds the event loop), and an
// empty text when it is over. True when both histories are intact.
bool CheckHistory(QWidget* owner, RecordStore& store, const std::function<void(const QString&)>& busy = {});

} // namespace qs::history
