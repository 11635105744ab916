// Compiled into a program that links the windows of editor/ExtraWindows.h
// whole (the tests and tools of the windows): they are given directly, with
// no module to load.
#include "editor/ExtraWindowsDirect.h"

namespace qs {
namespace {

const ExtraWindows* linked(QString&) { return &DirectExtraWindows(); }

[[maybe_unused]] const bool kGiven = (SetExtraWindowsSource(&linked), true);

} // namespace
} // namespace qs
