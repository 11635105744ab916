#pragma once
// A record whose stored payload cannot be read (its seal fails: err::kRecordReadFailed)
// reads as empty texts and the zero date. The windows that show records say
// so instead of passing it off as an empty record, and ask before a
// modification writes over it.
#include <QString>

#include "store/RecordStore.h"

namespace qs {

// Whether the current record of the current file is there but cannot be
// read. Reads one field; the position does not move.
bool CurrentRecordIsDamaged(RecordStore& store);

// "第0003条记录已损坏，无法读取": what is wrong with the record.
QString DamagedRecordText(int recordNumber);

// "记录已损坏": the short notice beside a shown record (its number is
// shown with it) and what a list shows in place of its work date.
QString DamagedRowText();

// Before a modification of the current record: true when the record is
// readable, or when the user agrees to write over the damaged record.
bool MayOverwriteCurrentRecord(RecordStore& store);

} // namespace qs
