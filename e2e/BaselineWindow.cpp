// The baseline of the performance script: the least a Qt program does to
// show a window, under the same X server as the program measured.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("baseline"));
    window.resize(300, 152);
    window.show();
    return application.exec();
}
