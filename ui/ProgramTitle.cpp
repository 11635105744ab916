/*
 * Joins the program name and version constants into window titles, one with a single space, one
 * with two.
 */
#include "ui/ProgramTitle.h"

#include "store/ProgramConstants.h"

namespace qs::ui {

QString ProgramTitle() {
    return QString::fromUtf8(kProgramName) + QLatin1Char(' ') + QString::fromUtf8(kProgramVersion);
}

QString WideProgramTitle() {
    return QString::fromUtf8(kProgramName) + QStringLiteral("  ") + QString::fromUtf8(kProgramVersion);
}

} // namespace qs::ui
