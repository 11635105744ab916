#pragma once
// 校验修改记录: the check of `qingsong verify` (history/core/Verify.h) on the
// work-log file the windows have open, its verdict told in a message box:
// intact, with the number of entries and the head; or broken, naming the
// first entry that breaks the history and why. A long history is checked
// under the busy pointer, with the owner's status text saying so.
#include <QString>
#include <functional>

#include "history/core/Verify.h"

class QWidget;

namespace qs::history {

// The verdict as the box says it.
QString VerdictText(const Verdict& verdict);

// Checks the store's current file and shows the verdict in a box owned by
// `owner`; `busy` (when given) is told the text to show while the check
// runs (it paints it at once: the check holds the event loop), and an
// empty text when it is over. True when the history is intact.
bool CheckHistory(QWidget* owner, RecordStore& store, const std::function<void(const QString&)>& busy = {});

} // namespace qs::history
