/*
 * Builds, on its first call, the one table of extras that the module's exported entry and linked
 * programs both return.
 */
#include "app/Extras.h"
#include "app/MonthSheetCommand.h"
#include "editor/ExtraWindowsDirect.h"

namespace qs {

const Extras& ExtrasTable() {
    static const Extras table{&DirectExtraWindows(), &RunCommandLine, &cli::RunHandedOver,
                              &calendar::ReadArrangementIcs};
    return table;
}

} // namespace qs
