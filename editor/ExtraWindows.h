#pragma once
// The windows that draw a chart, print or write other file formats (工时统计,
// 导出…, 导入…, 导出存证包…) need libraries the rest of the windows do not.
// The windows' executable keeps them in a module of its own, loaded when
// one of them is first opened, so that a start loads none of those
// libraries; a program linked with them whole (the tests) gives them here
// directly. The main window reaches them only through this table.
#include <QString>

#include "store/DateTime.h"

class QWidget;

namespace qs {

struct ExtraWindows {
    void (*openHours)(QWidget* owner, DateTime shownDate);
    void (*exportRecords)(QWidget* owner, DateTime shownDate);
    void (*exportEvidence)(QWidget* owner, DateTime shownDate);
    // The number of records imported (0 when the dialog was left without).
    // `beforeCommit` runs just before the import is committed.
    std::size_t (*importRecords)(QWidget* owner, void (*beforeCommit)());
};

// Where the table comes from: the table, or nullptr with the reason in
// `error`. Asked again after a failure, so a module put back is found.
using ExtraWindowsSource = const ExtraWindows* (*)(QString& error);
void SetExtraWindowsSource(ExtraWindowsSource source);

// The table, or nullptr when it cannot be had; the user has then been told
// why, in a message box.
const ExtraWindows* ExtraWindowsOrTell();

} // namespace qs
