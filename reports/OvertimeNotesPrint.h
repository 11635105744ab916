#pragma once
// The overtime notes of the printed hours report: a section 加班说明 with a
// row per date of the range that has a note (日期, 安排人, 方式, 内容), or
// nothing when none has.
#include <QString>
#include <vector>

#include "calendar/core/OvertimeNote.h"

namespace qs::reports {

QString OvertimeNotesHtml(const std::vector<calendar::OvertimeNote>& notes);

} // namespace qs::reports
