#pragma once
// The program's name and version as the windows show them.
#include <QString>

namespace qs::ui {

// "青松记事簿 V1.1": the about box and the titles of the list and detail windows.
QString ProgramTitle();

// "青松记事簿  V1.1", two spaces apart: the main window's caption and its
// exit question.
QString WideProgramTitle();

} // namespace qs::ui
