#pragma once
// The program's own pictures, compiled in as Qt resources under ":/skin/".
// They are drawn by make-skin-pictures.py beside this file; run it again to
// change them. Every accessor needs a QGuiApplication.
#include <QIcon>
#include <QPixmap>

namespace qs::ui {

// Light-blue background with soft diagonal waves, 612 x 228; windows stretch
// it over their whole client area.
QPixmap WindowBackgroundPicture();
// The login window's background, 299 x 151, carrying its title and captions.
QPixmap LoginBackgroundPicture();

// Faces of the skinned push buttons: 69 x 24 (normal, hot), 70 x 25 (disabled).
QPixmap ButtonNormalPicture();
QPixmap ButtonHotPicture();
QPixmap ButtonDisabledPicture();

// The golden treasure chest in 48, 32 and 16 pixels.
QIcon ProgramIcon();

// Title strip (3 x 63, white is transparent) and the border strips of the
// borderless windows: left and right 5 x 220, bottom 220 x 5.
QPixmap TitleStripPicture();
QPixmap LeftBorderPicture();
QPixmap RightBorderPicture();
QPixmap BottomBorderPicture();

// The small 16 x 16 close button faces.
QPixmap CloseNormalPicture();
QPixmap CloseHotPicture();

// The 72 x 72 round exit button on white (white is meant as transparent).
QPixmap ExitButtonNormalPicture();
QPixmap ExitButtonPressedPicture();

} // namespace qs::ui
