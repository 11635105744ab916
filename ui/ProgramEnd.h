#pragma once
// The ends of the program, in one place so that tests can intercept them.
#include <functional>

namespace qs::ui {

// Runs at the end of the program, before the process ends (releases the
// program-wide values, flushes and closes record files).
void AddExitCleanUp(std::function<void()> cleanUp);
void RunExitCleanUp();

// The explicit end: runs the exit clean-up and ends the process with `code`.
// When a test has installed a handler, the handler is told the code and the
// call returns; callers then return at once without touching anything else.
void EndProgram(int code = 0);

// Stops the program when a value read from a record has the wrong kind: the
// "运行时出错!" box (no owner, title "错误", error icon), then the end with -1.
void FatalStop();

// Tests: receive the code instead of ending the process. Empty restores.
void SetProgramEndHandler(std::function<void(int code)> handler);

} // namespace qs::ui
