#pragma once
// The detail window: edits the record of the row chosen in the list window,
// one record at a time, like the main window: browsing with navigation,
// modify and delete, and new-record entry with add and cancel. It is modal
// to the program; when it is destroyed it writes every buffer to disk and
// tells whoever opened it (the list, which rebuilds its rows). It knows
// nothing of the list: the list opens it and hands it what it needs.
//
// The window keeps no mode of its own: the enabled state of the menu item
// "加入新记录(&N)" says whether a new record is being entered.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "editing/RecordEditor.h"

class QAction;
class QMenu;

namespace qs {

namespace Ui {
class DetailWindow;
} // namespace Ui

class DetailWindow : public QWidget {
    Q_OBJECT

public:
    // Opens the detail window on record `recordNumber` of the shared cursor
    // and returns when it has been closed; the window that opened it takes
    // no input meanwhile. `closed` runs once the window is gone and every
    // buffer is on disk, unless the program is closing down.
    static void Run(int recordNumber, std::function<void()> closed);

    // The detail window that exists, or null. Handlers scheduled before Run
    // (tests) find the window here while Run waits.
    static DetailWindow* Current();

    ~DetailWindow() override;

    // Copies the current record into the controls, puts the window into
    // browsing and sets the title.
    void ShowDetailRecord();

    // After a change made outside the windows: the record shown is shown
    // again as the file now holds it, by its number wherever the shared
    // cursor went, keeping what the user has typed and not stored. Nothing
    // happens while a new record is entered.
    void ShowOwnRecordAgain();

    // The pop-up menu "右键菜单" and its items, known by their captions.
    QMenu* popupMenu() const { return popupMenu_; }
    QAction* menuItem(const QString& caption) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DetailWindow(int recordNumber, std::function<void()> closed);

    void buildPopupMenu();
    void connectHandlers();
    void giveCreationPictures();
    bool reveal();

    EditingPolicy editingPolicy();
    void showTitle(int recordNumber);
    bool isEnteringNewRecord() const;

    void closeCommand();

    std::unique_ptr<Ui::DetailWindow> ui_;
    std::unique_ptr<RecordEditor> editor_;
    QMenu* popupMenu_ = nullptr;
    QAction* newRecordItem_ = nullptr;
    std::function<void()> closed_;
    bool sliding_ = false;
};

} // namespace qs
