// Dates and stamps as the exported files write them and the import reads them.
#include <gtest/gtest.h>

#include <cmath>

#include "exchange/core/CsvLayout.h"

namespace qs::exchange {
namespace {

// Checks the text forms of DateTime values and the reading of date and stamp texts against fixed
// expectations. The first test passes each table value through StampText, StampCharsOf and
// DateCharsOf and requires all three to agree. The second test feeds one table of texts to both
// ReadDate and ReadStamp, so each case states whether either reader accepts it.
TEST(CsvLayout, DatesAndStampsAsText) {
    // Day zero of DateTime is 1899-12-30, so the value 0 prints as that date.
    EXPECT_EQ(IsoText(0), "1899-12-30");
    EXPECT_EQ(StampText(MakeDateTime(2010, 5, 24, 8, 5, 3)), "2010-05-24 08:05:03");
    EXPECT_EQ(IsoText(MakeDateTime(100, 1, 1)), "0100-01-01");
    EXPECT_EQ(IsoText(kMaxDateTime + 10), "9999-12-31"); // limited like every date read
    const struct {
        DateTime value;
        const char* stamp;
    } stamps[] = {
        {-1.25, "1899-12-29 06:00:00"}, // before day zero the time still counts forwards
        {std::nan(""), "1899-12-30 00:00:00"},
        {kMinDateTime - 3, "0100-01-01 00:00:00"},
        {MakeDateTime(1999, 12, 31, 23, 59, 59) + 0.6 / 86400, "2000-01-01 00:00:00"}, // rounded to the second
        {MakeDateTime(2024, 2, 29, 23, 9, 7), "2024-02-29 23:09:07"},
    };
    for (const auto& c : stamps) {
        EXPECT_EQ(StampText(c.value), c.stamp);
        EXPECT_EQ(StampCharsOf(c.value).view(), c.stamp);
        // The first ten characters of a stamp are its YYYY-MM-DD part, so the date form must equal
        // the start of the stamp form.
        EXPECT_EQ(DateCharsOf(c.value).view(), std::string_view(c.stamp, 10));
    }
}

TEST(CsvLayout, ReadsWhatSpreadsheetsSaveAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool date;  // ReadDate accepts it
        bool stamp; // ReadStamp accepts it
    };
    const Case cases[] = {
        {"2010-05-24", true, true},
        {"2010/5/4", true, true},
        {" 2010-05-24 ", true, true},
        {"2010-02-29", false, false},
        {"2010-04-31", false, false},
        {"2010-13-01", false, false},
        {"0099-12-31", false, false},
        {"24.05.2010", false, false},
        {"", false, false},
        {"2010-05-24x", false, false},
        {"2010-05-24 08:05:03", false, true},
        {"2010-05-24 8:05", false, true},
        {"2010-05-24 24:00:00", false, false},
        {"2010-05-24 08:60", false, false},
        {"2010-05-24 08:05:03 PM", false, false},
    };
    for (const Case& c : cases) {
        // Streaming c.text names the failing case in the message, since the table gives no other
        // label.
        EXPECT_EQ(ReadDate(c.text).has_value(), c.date) << c.text;
        EXPECT_EQ(ReadStamp(c.text).has_value(), c.stamp) << c.text;
    }
    // Acceptance alone is not enough: the parsed values must equal MakeDateTime's. Slashes with
    // single-digit month and day read as 2010-05-04, and a stamp without seconds reads with 0
    // seconds.
    EXPECT_EQ(ReadDate("2010/5/4"), MakeDateTime(2010, 5, 4));
    EXPECT_EQ(ReadStamp("2010-05-24 8:05"), MakeDateTime(2010, 5, 24, 8, 5, 0));
}

} // namespace
} // namespace qs::exchange
