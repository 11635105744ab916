/*
 * Converts between the date boxes' QDate and the store's DateTime, field by field through the
 * store's civil year, month and day.
 */
#include "ui/DateBoxDates.h"

#include "store/CivilDate.h"

namespace qs::ui {

QDate QDateOf(DateTime value) {
    const CivilDate date = CivilDateOf(value);
    return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())));
}

DateTime DateTimeOf(const QDate& date) { return MakeDateTime(date.year(), date.month(), date.day()); }

} // namespace qs::ui
