/*
 * Styles menus by hand: a 12-pixel font and a flat style sheet on the menu bar, whose sheet also
 * carries the drop-down rules. The same font and menu rules then go on each menu found under the
 * bar at the time of the call.
 */
#include "ui/MenuLook.h"

#include "ui/Fonts.h"

#include <QFont>
#include <QMenu>
#include <QMenuBar>

namespace qs::ui {
namespace {

QFont menuFont() {
    QFont font(ResolvedFontFamily(QStringLiteral("宋体")));
    font.setPixelSize(12);
    return font;
}

// Flat and light: white drop-downs with a pale blue highlight framed in the
// separator blue, no bevels anywhere.
const char* const kMenuBarStyle =
    "QMenuBar { background: #f4f7fc; border: none; border-bottom: 1px solid #d6deee; }"
    "QMenuBar::item { background: transparent; padding: 3px 8px; color: #000000; }"
    "QMenuBar::item:selected { background: #dce8fb; border: 1px solid #8080ff; padding: 2px 7px; }"
    "QMenuBar::item:disabled { color: #9a9a9a; }";

// A selected item trades one pixel of padding on each side for its one-pixel border, so its text
// does not move when highlighted.
const char* const kMenuStyle =
    "QMenu { background: #ffffff; border: 1px solid #a8b8d8; padding: 2px; }"
    "QMenu::item { padding: 4px 24px 4px 22px; color: #000000; background: transparent; }"
    "QMenu::item:selected { background: #dce8fb; border: 1px solid #8080ff; padding: 3px 23px 3px 21px; }"
    "QMenu::item:disabled { color: #9a9a9a; }"
    "QMenu::item:disabled:selected { background: #f0f0f0; border: 1px solid #d0d0d0; }"
    "QMenu::separator { height: 1px; background: #d6deee; margin: 3px 4px; }";

} // namespace

void ApplyMenuLook(QMenuBar* menuBar) {
    // A native bar is drawn by the platform outside the window and would not take this font or
    // style sheet.
    menuBar->setNativeMenuBar(false);
    menuBar->setFont(menuFont());
    menuBar->setStyleSheet(QString::fromLatin1(kMenuBarStyle) + QString::fromLatin1(kMenuStyle));
    for (QMenu* menu : menuBar->findChildren<QMenu*>()) ApplyMenuLook(menu);
}

void ApplyMenuLook(QMenu* menu) {
    menu->setFont(menuFont());
    menu->setStyleSheet(QString::fromLatin1(kMenuStyle));
}

} // namespace qs::ui
