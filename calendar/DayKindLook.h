#pragma once
// How the windows show a kind of day: the colour of its cell in the
// 节假日 window and in the month view of 工时统计, and its name there.
// The colours are light, so that the black text of a cell stays readable
// on each whatever the system palette.
#include <QColor>
#include <QString>

#include "calendar/core/DayKind.h"

namespace qs::calendar {

QColor DayKindColour(DayKind kind);

// "工作日", "周末", "法定节假日", "节假日休息", "调休上班".
QString DayKindLabel(DayKind kind);

} // namespace qs::calendar
