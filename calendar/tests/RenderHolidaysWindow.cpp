// Renders the 节假日 window to PNG files, in the system's light palette and
// in a dark one, over a calendar book in a temporary folder with a few dates
// marked by hand: calendar_render <folder>
#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <cstdio>

#include "calendar/HolidaysWindow.h"
#include "calendar/core/CalendarBook.h"
#include "store/RecordFiles.h"
#include "ui/ChineseLocale.h"
#include "ui/Fonts.h"

namespace {

// Sets fixed colours for the window, base, text, button and highlight roles; roles not set keep
// QPalette's defaults.
QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is required; otherwise the program exits with 2
    // before any QApplication is made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: calendar_render <folder>\n");
        return 2;
    }
    QApplication application(argc, argv);
    // Fonts and locale are set before any window exists, so every grab uses them.
    qs::ui::InstallFontSubstitutions();
    qs::ui::UseDefaultGuiFont();
    qs::ui::UseChineseLocale();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates the folder along with its parents; the result is not checked, so a failure only
    // shows when a save fails.
    QDir().mkpath(folder);
    QTemporaryDir programDirectory;
    // The program directory must be set before book.Open, so the book opens over a fresh folder
    // that is removed when programDirectory leaves scope.
    qs::SetProgramDirectory(programDirectory.path().toStdString());

    using namespace qs::calendar;
    CalendarBook book;
    if (!book.Open()) {
        std::fprintf(stderr, "cannot open the calendar book: %d\n", book.lastError());
        return 1;
    }
    // Two dates are marked by hand on the book before any window reads it.
    book.SetHandKind(MakeDate(2026, 3, 7), DayKind::MakeupWorkday);
    book.SetHandKind(MakeDate(2026, 6, 1), DayKind::HolidayBreak);
    struct Shot {
        const char* name;
        int year;
        bool dark;
    };
    // Each of the two years is rendered once light and once dark; the name becomes the PNG file
    // name.
    for (const Shot& shot : {Shot{"holidays-2026", 2026, false}, Shot{"holidays-2026-dark", 2026, true},
                             Shot{"holidays-2027", 2027, false}, Shot{"holidays-2027-dark", 2027, true}}) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // The style is set before the palette, so the light shots use Fusion's own standard
        // palette.
        QApplication::setPalette(shot.dark ? DarkPalette() : QApplication::style()->standardPalette());
        HolidaysWindow window(book, shot.year);
        window.show();
        // Runs pending layout and paint events so the grab shows the finished window.
        QApplication::processEvents();
        const QString path = folder + QLatin1Char('/') + QLatin1String(shot.name) + QStringLiteral(".png");
        // A failed save exits with 1 and skips the remaining shots.
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
