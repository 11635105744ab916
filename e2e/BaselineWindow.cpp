// The baseline of the performance script: the least a Qt program does to
// show a window with one Chinese label in the program's own font, under the
// same X server as the program measured. Starting the font machinery for
// Chinese text is a cost of the toolkit, not of the program.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "ui/Fonts.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    qs::ui::InstallFontSubstitutions();
    qs::ui::UseDefaultGuiFont();
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.resize(300, 152);
    QLabel label(QStringLiteral("青松记事簿"), &window);
    label.move(20, 20);
    window.show();
    return application.exec();
}
