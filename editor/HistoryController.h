#pragma once
// The main window's part of the change history, in its menu 工具: 撤销
// (Ctrl+Z) and 重做 (Ctrl+Shift+Z) of the last changes of records, one by
// one and across restarts (history/core/Undo.h); 修改记录… (the history
// window) and 校验修改记录 (the check, its verdict in a box).
//
// The keys and the edit boxes share Ctrl+Z: a box that has typing of its
// own to undo (or redo) takes the key, as it always did; once it has none,
// the key reaches the record undo. 撤销 and 重做 are offered only while
// browsing and while the history holds something to undo or redo; the
// state is read again whenever the window shows a record or opens the
// menu, and only when the history's head has moved since.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace qs {

class RecordEditor;

namespace ui {
class StatusBar;
} // namespace ui

class HistoryController : public QObject {
    Q_OBJECT

public:
    // What the history needs of the window it works in.
    struct Window {
        QWidget* window = nullptr;          // owns the controller
        QMenu* toolsMenu = nullptr;         // gets the four items
        RecordEditor* editor = nullptr;     // shows the record an undo wrote
        ui::StatusBar* statusBar = nullptr; // says what the check is doing
        QWidget* listButton = nullptr;      // enabled while browsing: so are 修改记录… and the check
        std::function<bool()> isConnected;
        std::function<bool()> isBrowsing;       // connected, and no record being typed
        std::function<void()> refillListWindow; // the open list and detail windows
    };

    explicit HistoryController(Window window);

private:
    // Reads what 撤销 and 重做 can do now (cheaply when nothing changed).
    void refreshItems();
    bool canStep() const;
    void step(bool undoing);
    void showHistory();
    void checkHistory();
    void shareKeysWithEditBoxes();

    Window window_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* history_ = nullptr;
    QAction* check_ = nullptr;
    std::string readAtHead_; // the head the items' state was read at
};

} // namespace qs
