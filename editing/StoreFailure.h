#pragma once
// The texts that report a failed record-store operation: a fixed prefix
// followed at once by the last error code (with its minus sign) and the
// store's message, or by the message alone.
#include <QString>

namespace qs {

QString FailureWithCode(const QString& prefix);
QString FailureWithMessage(const QString& prefix);

} // namespace qs
