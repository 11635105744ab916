#pragma once
// The table of editor/ExtraWindows.h made of the windows themselves: what
// the windows' module gives, and what a program linked with those windows
// uses directly (editor/ExtraWindowsLinked.cpp).
#include "editor/ExtraWindows.h"

namespace qs {

const ExtraWindows& DirectExtraWindows();

} // namespace qs
