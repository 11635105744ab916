/*
 * Damage is detected by reading one field and checking the last error code. The overwrite check
 * reuses that test and asks OK/Cancel only when the record is damaged.
 */
#include "editing/DamagedRecord.h"

#include "store/DateTime.h"
#include "store/RecordFiles.h"
#include "store/Vocabulary.h"
#include "ui/GbkText.h"
#include "ui/MessageBox.h"

namespace qs {

bool CurrentRecordIsDamaged(RecordStore& store) {
    store.ReadField(worklog::kName);
    // The value read is discarded; only the error code left after the read decides.
    return LastErrorCode() == err::kRecordReadFailed;
}

QString DamagedRecordText(int recordNumber) {
    return QStringLiteral("第%1条记录已损坏，无法读取").arg(ui::FromGbk(FourDigitText(recordNumber)));
}

QString DamagedRowText() { return QStringLiteral("记录已损坏"); }

bool MayOverwriteCurrentRecord(RecordStore& store) {
    if (!CurrentRecordIsDamaged(store)) return true;
    const QString question = DamagedRecordText(store.RecordNumber()) +
                             QStringLiteral("。修改会用现在显示的内容覆盖它，原来的内容再也找不回来。确定要覆盖吗？");
    return ui::ShowMessageBox(question, QStringLiteral("记录已损坏"), ui::Buttons::OkCancel, ui::Icon::Exclamation) ==
           ui::Answer::Ok;
}

} // namespace qs
