// Compiled into a program that links the iCalendar reader itself (the tests
// and tools): the reader is given at the start, and nothing is loaded.
#include "calendar/core/ArrangementIcs.h"

namespace qs::calendar {
namespace {

ArrangementIcsReader linkedReader(std::string&) { return &ReadArrangementIcs; }

[[maybe_unused]] const bool kGiven = (SetArrangementIcsReaderSource(&linkedReader), true);

} // namespace
} // namespace qs::calendar
