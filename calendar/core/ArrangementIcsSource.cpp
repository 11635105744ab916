/*
 * Passes each .ics text to the reader that the set source returns, asking the source again at
 * every call.
 */
#include "calendar/core/ArrangementIcs.h"

#include <utility>

namespace qs::calendar {
namespace {

ArrangementIcsReaderSource gSource = nullptr;

} // namespace

void SetArrangementIcsReaderSource(ArrangementIcsReaderSource source) { gSource = source; }

ArrangementParse ParseArrangementIcs(std::string_view ics, std::string_view source) {
    // The source may overwrite this reason; with no source set, it stands as given.
    std::string error = "本程序不含读取日历文件（.ics）的部分";
    const ArrangementIcsReader reader = gSource ? gSource(error) : nullptr;
    if (!reader) return ArrangementParse{std::nullopt, 0, std::move(error)};
    return reader(ics, source);
}

} // namespace qs::calendar
