/*
 * Converts the result of the folder lock into the command line's guard values, and gives the
 * handed-over command socket's path for a program folder. Both use the program's name.
 */
#include "app/CommandGuard.h"

#include "app/InstanceGuard.h"
#include "store/ProgramConstants.h"

namespace qs {

cli::Guard TakeCommandGuard(const std::string& programFolder) {
    switch (TakeFolderLock(kProgramName, programFolder)) {
        case GuardResult::Alone:
            return cli::Guard::Held;
        case GuardResult::AnotherRuns:
            return cli::Guard::AnotherRuns;
        case GuardResult::AnotherCommand:
            break;
    }
    // AnotherCommand breaks out of the switch to here, as would any value not listed.
    return cli::Guard::AnotherCommand;
}

std::string CommandHandOverPath(const std::string& programFolder) {
    return HandOverSocketPath(kProgramName, programFolder);
}

} // namespace qs
