/*
 * Fills the extra-window table with functions that each open their window modally over the shared
 * record store. DirectExtraWindows hands out the address of that constant table.
 */
#include "editor/ExtraWindowsDirect.h"

#include "exchange/EvidenceDialog.h"
#include "exchange/ExportDialog.h"
#include "exchange/ImportDialog.h"
#include "reports/HoursWindow.h"
#include "store/RecordStore.h"

namespace qs {
namespace {

RecordStore& store() { return RecordStore::Shared(); }

void openHours(QWidget* owner, DateTime shownDate) { reports::HoursWindow::Run(owner, shownDate); }

void exportRecords(QWidget* owner, DateTime shownDate) {
    ExportDialog dialog(store(), shownDate, owner);
    dialog.exec();
}

void exportEvidence(QWidget* owner, DateTime shownDate) {
    EvidenceDialog dialog(shownDate, owner);
    dialog.setHistory(exchange::StoreHistoryJson(store()));
    dialog.exec();
}

std::size_t importRecords(QWidget* owner, void (*beforeCommit)()) {
    ImportDialog dialog(store(), owner);
    dialog.setBeforeCommit(beforeCommit);
    // Any result other than Accepted reports 0 records, whatever the dialog counted.
    if (dialog.exec() != QDialog::Accepted) return 0;
    return dialog.imported();
}

// The order must match the fields of ExtraWindows: hours, export, evidence, then import.
constexpr ExtraWindows kDirect{&openHours, &exportRecords, &exportEvidence, &importRecords};

} // namespace

const ExtraWindows& DirectExtraWindows() { return kDirect; }

} // namespace qs
