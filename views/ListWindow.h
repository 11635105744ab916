#pragma once
// The list window: every record of the work-log file in one report list,
// the personal details of the focused row above it, and a pop-up menu to
// open the detail window, refresh the list and delete the chosen record.
// It is non-modal; the main window stays hidden while it exists.
#include <QPointer>
#include <QString>
#include <QWidget>

namespace qs {

class ListWindow : public QWidget {
    Q_OBJECT

public:
    // Creates the list window as a top-level window, hides the main window,
    // reveals the list and fills it; returns without waiting for it to close.
    static void Open(QWidget* mainWindow);

    // True while a list window exists.
    static bool IsOpen();

    // The list window that exists, or null.
    static ListWindow* Current();

    // Rebuilds every row from the current file, in record order, and leaves
    // the current position after the last record.
    void FillRecordList();

    // The record number kept with the selected row; 0 when no row is selected.
    int SelectedRecordNumber() const;

    // The text of a cell of the selected row; empty when no row is selected.
    QString SelectedRowText(int column) const;

    ~ListWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit ListWindow(QWidget* mainWindow);

    QPointer<QWidget> mainWindow_;
};

} // namespace qs
