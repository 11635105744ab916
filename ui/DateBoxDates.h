#pragma once
// Dates between the windows' date boxes (QDate) and the store's date-times,
// on the store's civil dates (store/CivilDate.h).
#include <QDate>

#include "store/DateTime.h"

namespace qs::ui {

// The date a value falls on, as CivilDateOf gives it.
QDate QDateOf(DateTime value);
// The midnight that starts a date.
DateTime DateTimeOf(const QDate& date);

} // namespace qs::ui
