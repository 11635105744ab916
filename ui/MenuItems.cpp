/*
 * Keeps menu hotkeys in step with visibility. The wanted hotkey is stored as a property on the
 * item, and each change made through these functions recomputes whether the item's real shortcut
 * is set, by walking up through the menus that hold it. Items given only a displayed hotkey name
 * carry no property and are left alone.
 */
#include "ui/MenuItems.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace qs::ui {
namespace {

const char* const kHotkeyProperty = "qsHotkey";

QKeySequence wantedHotkey(const QAction* item) { return item->property(kHotkeyProperty).value<QKeySequence>(); }

// True when no menu holding `item` is a hidden top menu (or inside one).
bool menusShown(const QAction* item) {
    for (QObject* holder : item->associatedObjects()) {
        const auto* menu = qobject_cast<const QMenu*>(holder);
        if (menu == nullptr) continue;
        const QAction* menuItem = menu->menuAction();
        // A menu counts as shown only if its own menu action is visible and every menu above it is
        // too, so hiding a top menu also takes the shortcuts off items two levels down.
        if (!menuItem->isVisible() || !menusShown(menuItem)) return false;
    }
    return true;
}

// Puts the remembered hotkey on the item, or takes it off, by the rule.
void refreshHotkey(QAction* item) {
    const QKeySequence hotkey = wantedHotkey(item);
    // Items without a stored hotkey, such as those set up by ShowHotkeyName, keep whatever
    // shortcut they have.
    if (hotkey.isEmpty()) return;
    item->setShortcut(item->isVisible() && menusShown(item) ? hotkey : QKeySequence());
}

void refreshMenu(QMenu* menu) {
    for (QAction* item : menu->actions()) {
        refreshHotkey(item);
        if (item->menu() != nullptr) refreshMenu(item->menu());
    }
}

} // namespace

void SetItemHotkey(QAction* item, const QKeySequence& hotkey) {
    item->setProperty(kHotkeyProperty, QVariant::fromValue(hotkey));
    // Window context, so the hotkey can fire anywhere in the item's window, not only while its
    // menu is open.
    item->setShortcutContext(Qt::WindowShortcut);
    refreshHotkey(item);
}

void ShowHotkeyName(QAction* item, const QString& hotkeyName) {
    // ItemCaption strips any earlier name first, so calling this twice replaces the name rather
    // than adding a second one.
    item->setText(ItemCaption(item) + QLatin1Char('\t') + hotkeyName);
    item->setProperty(kHotkeyProperty, QVariant());
    item->setShortcut(QKeySequence());
}

QString ItemCaption(const QAction* item) { return item->text().section(QLatin1Char('\t'), 0, 0); }

QAction* FindMenuItem(const QMenu* menu, const QString& caption) {
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && ItemCaption(item) == caption) return item;
    return nullptr;
}

void SetItemVisible(QAction* item, bool visible) {
    item->setVisible(visible);
    refreshHotkey(item);
}

void SetItemEnabled(QAction* item, bool enabled) {
    // A disabled action's shortcut never fires; the hotkey stays shown.
    item->setEnabled(enabled);
}

void SetMenuVisible(QMenu* topMenu, bool visible) {
    topMenu->menuAction()->setVisible(visible);
    refreshMenu(topMenu);
}

namespace {

// Lives as a child of its item and copies the control's enabled state to it.
class EnabledFollower : public QObject {
public:
    // Parented to the item, so it is deleted along with the item; the item takes the control's
    // current state straight away.
    EnabledFollower(QAction* item, QWidget* control) : QObject(item), item_(item), control_(control) {
        control->installEventFilter(this);
        SetItemEnabled(item, control->isEnabled());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == control_ && event->type() == QEvent::EnabledChange) SetItemEnabled(item_, control_->isEnabled());
        // Returning false lets the control still receive every event.
        return false;
    }

private:
    QAction* item_;
    QPointer<QWidget> control_;
};

} // namespace

void FollowControlEnabled(QAction* item, QWidget* control) { new EnabledFollower(item, control); }

bool HotkeyActive(const QAction* item) {
    return !item->shortcut().isEmpty() && item->isEnabled() && item->isVisible() && menusShown(item);
}

} // namespace qs::ui
