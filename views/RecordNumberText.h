#pragma once
// Record numbers as the list and detail windows show them, and back.
#include <QString>

namespace qs {

// Four digits up to record 9999 ("0007"); beyond that the whole number
// ("10001"), so that a shown number always leads back to its own record.
QString RecordNumberText(int recordNumber);

// The whole number that a shown text reads as, any fraction cut off; 0 for
// a text that does not begin with a number (the empty text).
int RecordNumberOf(const QString& text);

} // namespace qs
