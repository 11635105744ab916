#pragma once
// The list window: every record of the work-log file in one report list,
// the personal details of the focused row above it, and a pop-up menu to
// open the detail window, refresh the list and delete the chosen record.
// It is non-modal; the main window stays hidden while it exists.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QMenu;

namespace qs {

namespace Ui {
class ListWindow;
} // namespace Ui

class ListWindow : public QWidget {
    Q_OBJECT

public:
    // Creates the list window as a top-level window, hides the main window,
    // reveals the list and fills it; returns without waiting for it to close.
    // The window (or the one already open), or null when it was closed
    // while it grew.
    static ListWindow* Open(QWidget* mainWindow);

    // True while a list window exists.
    static bool IsOpen();

    // The list window that exists, or null.
    static ListWindow* Current();

    // After a change made outside the windows (a punch handed over from the
    // command line): the open list window is filled again with the same row
    // chosen, and the open detail window shows its own record again, keeping
    // what is being typed there.
    static void ShowChangeFromOutside();

    ~ListWindow() override;

    // Rebuilds every row from the current file, in record order, and leaves
    // the current position after the last record.
    void FillRecordList();

    // The record number kept with the selected row; 0 when no row is selected.
    int SelectedRecordNumber() const;

    // The text of a cell of the selected row; empty when no row is selected.
    QString SelectedRowText(int column) const;

    // The pop-up menu "右键菜单" and its items, known by their captions.
    QMenu* popupMenu() const { return popupMenu_; }
    QAction* menuItem(const QString& caption) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit ListWindow(QWidget* mainWindow);

    void setUpColumns();
    void buildPopupMenu();
    void connectHandlers();
    void giveCreationPictures();
    bool reveal();

    void fillKeepingChoice();
    void leaveCursorOnChosenRecord();
    void showFocusedRecord(int row);
    void showName(const QString& name);
    void popUpMenu();
    void viewDetailOfSelectedRow();
    void viewDetail();
    void deleteSelected();

    std::unique_ptr<Ui::ListWindow> ui_;
    QMenu* popupMenu_;
    // The record of the row the user last chose (0 for none): the shared
    // cursor is left on it when the list goes, whatever moved the cursor
    // since (a refill, the detail window), so that the main window comes
    // back on it.
    int chosenRecord_ = 0;
    QPointer<QWidget> mainWindow_;
    bool sliding_ = false;
};

} // namespace qs
