#include "calendar/core/Arrangement.h"

namespace qs::calendar {

const Arrangement& PackagedArrangement() {
    // The text is checked by the tests; a fault in it leaves the calendar
    // with statutory days and weekends only, never a half arrangement.
    static const Arrangement arrangement = [] {
        ArrangementParse parse = ParseArrangementText(PackagedArrangementText());
        return parse.arrangement ? std::move(*parse.arrangement) : Arrangement{};
    }();
    return arrangement;
}

} // namespace qs::calendar
