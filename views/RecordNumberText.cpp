/*
 * Turns record numbers into the text the windows show and reads such text back, clamping numbers
 * too large for an int.
 */
#include "views/RecordNumberText.h"

#include <limits>

#include "store/DateTime.h"

namespace qs {

QString RecordNumberText(int recordNumber) {
    if (recordNumber > 9999) return QString::number(recordNumber);
    return QString::fromStdString(FourDigitText(recordNumber));
}

int RecordNumberOf(const QString& text) {
    const QString trimmed = text.trimmed();
    // Only ASCII digits count, so a sign, a full-width digit or empty text leaves no digits,
    // toLongLong fails and 0 results.
    qsizetype digits = 0;
    while (digits < trimmed.size() && trimmed[digits].isDigit() && trimmed[digits].unicode() < 128) ++digits;
    bool ok = false;
    const long long number = trimmed.left(digits).toLongLong(&ok);
    if (!ok) return 0;
    return number > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(number);
}

} // namespace qs
