/*
 * Hands out the program's skin pictures. Each accessor loads its named file from the ":/skin/"
 * resource prefix into a new pixmap on every call. The program icon instead gathers every image
 * stored in its icon file into one QIcon.
 */
#include "ui/skin/SkinPictures.h"

#include <QImageReader>

namespace qs::ui {
namespace {

// Builds the resource path by putting the prefix before the file name. A resource that is not
// there gives a null pixmap, not an error.
QPixmap skinPicture(const char* fileName) { return QPixmap(QStringLiteral(":/skin/") + QLatin1String(fileName)); }

} // namespace

QPixmap WindowBackgroundPicture() { return skinPicture("window-background.jpg"); }
QPixmap LoginBackgroundPicture() { return skinPicture("login-background.jpg"); }
QPixmap ButtonNormalPicture() { return skinPicture("button-normal.gif"); }
QPixmap ButtonHotPicture() { return skinPicture("button-hot.gif"); }
QPixmap ButtonDisabledPicture() { return skinPicture("button-disabled.gif"); }
QPixmap TitleStripPicture() { return skinPicture("title-strip.gif"); }
QPixmap LeftBorderPicture() { return skinPicture("left-border.gif"); }
QPixmap RightBorderPicture() { return skinPicture("right-border.gif"); }
QPixmap BottomBorderPicture() { return skinPicture("bottom-border.gif"); }
QPixmap CloseNormalPicture() { return skinPicture("close-normal.gif"); }
QPixmap CloseHotPicture() { return skinPicture("close-hot.gif"); }
QPixmap ExitButtonNormalPicture() { return skinPicture("exit-normal.bmp"); }
QPixmap ExitButtonPressedPicture() { return skinPicture("exit-pressed.bmp"); }

QIcon ProgramIcon() {
    // Every image of the icon file goes in, so each place picks its own size.
    QIcon icon;
    QImageReader reader(QStringLiteral(":/skin/program-icon.ico"));
    // jumpToImage selects image i before each read, so every stored size of the .ico is added as
    // its own pixmap and QIcon can pick the nearest one.
    for (int i = 0; i < reader.imageCount(); ++i) {
        reader.jumpToImage(i);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace qs::ui
