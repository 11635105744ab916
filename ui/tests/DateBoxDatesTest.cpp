/*
 * Checks that the store's DateTime values and the dates shown in date boxes convert both ways at
 * midnight, counting days from 1899-12-30, and that a time of day or a value past kMaxDateTime
 * still lands on a date in range.
 */
#include "ui/DateBoxDates.h"

#include <gtest/gtest.h>

namespace qs::ui {
namespace {

TEST(DateBoxDates, StandForTheStoresMidnightsBothWays) {
    struct Case {
        QDate date;
        DateTime value;
    };
    // 1900-03-01 is 61: two days reach 1900-01-01, then 31 for January and 28 for February, since
    // 1900 has no 29 February.
    const Case cases[] = {
        {QDate(1899, 12, 30), 0.0},    {QDate(1900, 3, 1), 61.0},           {QDate(1970, 1, 1), 25569.0},
        {QDate(2038, 1, 19), 50424.0}, {QDate(9999, 12, 31), kMaxDateTime}, {QDate(100, 1, 1), kMinDateTime},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QDateOf(c.value), c.date) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(DateTimeOf(c.date), c.value) << c.date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(QDateOf(MakeDateTime(2010, 5, 24, 23, 59, 59)), QDate(2010, 5, 24));
    EXPECT_EQ(QDateOf(kMaxDateTime + 10), QDate(9999, 12, 31));
}

} // namespace
} // namespace qs::ui
