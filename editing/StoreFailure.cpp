/*
 * Builds failure texts from a prefix, the last error code and the store's message, each converted
 * from GBK.
 */
#include "editing/StoreFailure.h"

#include "store/DateTime.h"
#include "store/RecordStore.h"
#include "ui/GbkText.h"

namespace qs {

QString FailureWithCode(const QString& prefix) {
    return prefix + ui::FromGbk(IntegerToText(LastErrorCode())) + ui::FromGbk(LastErrorMessage());
}

QString FailureWithMessage(const QString& prefix) { return prefix + ui::FromGbk(LastErrorMessage()); }

} // namespace qs
