#pragma once
// Undo and redo of the changes of a record file, derived from its history
// alone, so they reach back across restarts.
//
// Every change a person or a command made (录入, 打卡, 补录, 导入, and a
// redo) can be undone, the latest first: undoing writes the earlier values
// back as a new change of its own (撤销, naming the change it undoes), so
// nothing is ever taken out of the history. A record added is removed, a
// record modified gets its fields back, a record removed comes back as a
// record appended at the end (with a new number, told in the outcome). An
// import is one change and undoes as one step. An undo can be redone (重做,
// naming the 撤销 it reverses) until another change is made. The history's
// start (起始), a restore from a backup and a change another machine made
// (同步) end what can be undone.
#include <cstdint>
#include <optional>
#include <vector>

#include "history/core/Entry.h"
#include "store/RecordStore.h"

namespace qs::history {

// What 撤销 and 重做 would act on now: the number of the change an undo
// would take back, and of the 撤销 change a redo would reverse.
struct UndoState {
    std::optional<std::int64_t> undo;
    std::optional<std::int64_t> redo;
};
// Nothing when the history cannot be read (LastErrorCode()).
std::optional<UndoState> ReadUndoState(RecordStore& store);

struct UndoOutcome {
    enum class Result {
        Done,
        NothingToDo, // no change to undo (or redo)
        RecordGone,  // a record the change concerns is no longer in the file: nothing written
        Failed,      // the store failed: `code`, nothing written
    };
    Result result = Result::NothingToDo;
    std::int64_t target = 0; // the change undone, or the 撤销 change reversed
    std::int64_t change = 0; // the change written
    int code = 0;
    // Records that came back (a removal undone): the number each had and
    // the number it has now, at the end of the file.
    struct BroughtBack {
        int was = 0;
        int now = 0;
    };
    std::vector<BroughtBack> broughtBack;
    // The record to show afterwards: the last one written back or added
    // (0 when the change only removed records).
    int recordNumber = 0;
};

// Undoes the latest change that can be undone, on the store's current file.
UndoOutcome Undo(RecordStore& store);
// Makes the latest undone change again.
UndoOutcome Redo(RecordStore& store);

} // namespace qs::history
