// The X clipboard from the command line, for the end-to-end runs: reading
// what a message box copied (Ctrl+C copies its title and text), and offering
// text to paste.
//
//   e2e_clipboard get          prints the clipboard's text (UTF-8)
//   e2e_clipboard set <text>   owns the clipboard with <text> until another
//                              program takes it over, or 60 seconds passed
#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QClipboard* clipboard = QApplication::clipboard();
    if (arguments.size() == 2 && arguments[1] == QLatin1String("get")) {
        std::fputs(clipboard->text().toUtf8().constData(), stdout);
        return 0;
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("set")) {
        clipboard->setText(arguments[2]);
        QObject::connect(clipboard, &QClipboard::dataChanged, &application, &QApplication::quit);
        QTimer::singleShot(60000, &application, &QApplication::quit);
        std::puts("ready");
        std::fflush(stdout);
        return application.exec();
    }
    std::fputs("usage: e2e_clipboard get | set <text>\n", stderr);
    return 2;
}
