/*
 * Maps each day kind to its cell colour and its label; each switch covers the five kinds.
 */
#include "calendar/DayKindLook.h"

namespace qs::calendar {

QColor DayKindColour(DayKind kind) {
    switch (kind) {
        case DayKind::Workday:
            return QColor(0xff, 0xff, 0xff);
        case DayKind::Weekend:
            return QColor(0xe4, 0xec, 0xf7);
        case DayKind::Holiday:
            return QColor(0xf9, 0xc9, 0xc4);
        case DayKind::HolidayBreak:
            return QColor(0xfc, 0xe6, 0xc8);
        case DayKind::MakeupWorkday:
            return QColor(0xd9, 0xef, 0xd2);
    }
    // Reached only by a value outside the five kinds, say one cast from an integer; it gets the
    // workday's colour.
    return QColor(0xff, 0xff, 0xff);
}

QString DayKindLabel(DayKind kind) {
    switch (kind) {
        case DayKind::Workday:
            return QStringLiteral("工作日");
        case DayKind::Weekend:
            return QStringLiteral("周末");
        case DayKind::Holiday:
            return QStringLiteral("法定节假日");
        case DayKind::HolidayBreak:
            return QStringLiteral("节假日休息");
        case DayKind::MakeupWorkday:
            return QStringLiteral("调休上班");
    }
    // Such a value gets an empty label.
    return {};
}

} // namespace qs::calendar
