#pragma once
// Window-level settings that each window's constructor applies after its
// form is set up: frame, size, outline, background, icon, keys, dragging,
// taskbar presence and the start position.
//
//   ApplyWindowTemplate(this, windows::Login());
//   SetWindowBackground(this, LoginBackgroundPicture());
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QRegion>
#include <QSize>

class QWidget;

namespace qs::ui {

enum class Frame {
    None,             // no border and no title bar: the size is the client area
    FixedCloseBox,    // fixed border, title bar with the close box only
    FixedMinimizeBox, // fixed border, title bar with the system menu and minimize box
};

enum class EscKey {
    Nothing,      // Esc does nothing (also in dialogs, which would reject)
    CloseRequest, // Esc asks the window to close, as Alt+F4 would
};

struct WindowTemplate {
    QSize size; // outer size, frame included (the client area when frameless)
    Frame frame = Frame::None;
    bool roundedOutline = false; // corners cut by an ellipse of e x e
    EscKey esc = EscKey::CloseRequest;
    bool enterMovesFocus = false; // Enter moves the focus to the next control
    bool draggable = false;       // by its background and its picture boxes
    bool taskbarButton = true;
    QPixmap background; // may also be given later
    QIcon icon;         // may also be given later
};

// The settings of the program's six windows.
namespace windows {
WindowTemplate Splash();
WindowTemplate Login();
WindowTemplate Account();
WindowTemplate Main();
WindowTemplate List();
WindowTemplate Detail();
} // namespace windows

// The client area of a window of these settings. A fixed border with a title
// bar takes 6 pixels of the width and 29 of the height.
QSize ClientSize(const WindowTemplate& settings);

// Applies `settings` to the top-level `window` and centres it on the screen.
// The window's handlers keep working: Esc arrives as a close event, which
// the window may refuse.
void ApplyWindowTemplate(QWidget* window, const WindowTemplate& settings);

// The window background, stretched over the whole client area. The window
// also takes SkinPalette(): its labels and boxes lie on the light skin.
void SetWindowBackground(QWidget* window, const QPixmap& picture);

// The fixed light palette of the windows drawn on the skin pictures: black
// text, white boxes, light grey faces, whatever the desktop's palette is (a
// dark desktop palette would put white labels on the light skin). Windows
// opened over a skinned window (dialogs, pop-ups, message boxes) do not
// inherit it and follow the desktop's palette.
QPalette SkinPalette();

// e = min(width / 5, height / 5), integer division.
int RoundedCornerSize(QSize size);

// The rounded outline of a window of `size`: its full rectangle with each
// corner cut to a quarter of an e x e ellipse. Outside it nothing is drawn
// and clicks go to the window below.
QRegion RoundedOutline(QSize size);

void CentreOnScreen(QWidget* window);

// False where the window system places the windows itself and ignores the
// positions they ask for (Wayland): there windows are not centred, dragged
// by hand, grown, slid or faded, and dialogs rely on their transient parent.
bool WindowsPlaceThemselves();

// After a window that `window` opened has gone (a modal window, a dialog):
// the keyboard goes back to `window`, raised and activated, where the
// window system does not give it back by itself. On Wayland the toolkit
// asks the compositor (xdg-activation), which may refuse.
void GiveKeyboardBack(QWidget* window);

} // namespace qs::ui
