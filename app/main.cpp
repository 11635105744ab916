// 青松记事簿: the entry of the windows (qingsong-windows), which `qingsong`
// without a command becomes (app/CommandEntry.cpp). Everything else starts
// from the splash window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "accounts/LoginWindow.h"
#include "accounts/core/PasswordDigest.h"
#include "app/Extras.h"
#include "app/SplashWindow.h"
#include "cli/CommandLine.h"
#include "editor/MainWindow.h"
#include "store/ProgramConstants.h"
#include "store/ProgramLocation.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"
#include "sync/SyncSession.h"
#include "ui/ChineseLocale.h"
#include "ui/Fonts.h"
#include "ui/GbkText.h"
#include "ui/ProgramEnd.h"
#include "ui/WindowNames.h"
#include "ui/WindowTemplate.h"
#include "views/ListWindow.h"

int main(int argc, char* argv[]) {
    // A command handed over by `qingsong` (every one but punch and status)
    // runs as the command line.
    if (qs::cli::WantsCommandLine(argc, argv)) {
        QString error;
        const qs::Extras* extras = qs::LoadExtras(error);
        if (!extras) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return qs::cli::kFailed;
        }
        return extras->runCommandLine(argc, argv);
    }
    // X11 first, also on a Wayland desktop (through its XWayland), where the
    // windows can place themselves; native Wayland only without an X server.
    // QT_QPA_PLATFORM (or -platform) chooses otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    qs::ui::WriteWindowNamesInUtf8();
    // One identity with the desktop entry: the X11 class's instance here,
    // the Wayland app id below.
    if (qEnvironmentVariableIsEmpty("RESOURCE_NAME")) qputenv("RESOURCE_NAME", qs::kDesktopAppId);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(qs::kDesktopAppId));
    qs::ui::InstallFontSubstitutions();
    qs::ui::UseDefaultGuiFont();
    qs::ui::UseChineseLocale();
    // The user's data folder of an installed program is made at its first
    // start; a folder that cannot be made fails the installation of the
    // record files, which says why.
    qs::MakeProgramDirectory();
    QDir::setCurrent(QFile::decodeName(qs::ProgramDirectory().c_str()));
    qs::ui::AddExitCleanUp([] {
        qs::RecordStore::Shared().FlushAllCaches();
        qs::ReleaseSaltMaterial();
        qs::SetLastPasswordDigest({});
        qs::sync::SyncSession::SetAccountPassword({});
    });
    qs::MainWindow::SetListWindowHooks({&qs::ListWindow::Open, &qs::ListWindow::IsOpen});
    qs::MainWindow::SetListWindowRefill(&qs::ListWindow::ShowChangeFromOutside);
    qs::SetExtraWindowsSource([](QString& error) -> const qs::ExtraWindows* {
        const qs::Extras* extras = qs::LoadExtras(error);
        return extras ? extras->windows : nullptr;
    });
    qs::calendar::SetArrangementIcsReaderSource(&qs::ArrangementIcsReaderOfExtras);
    // The login window has just checked the password, kept as the last one
    // entered (GBK); syncing derives its key from it and keeps it for the run.
    // The main window takes the commands handed over while it lives. The
    // login window is made while the splash window waits.
    qs::SplashWindow::Load(
        [] {
            qs::LoginWindow::Load([] {
                qs::sync::SyncSession::SetAccountPassword(qs::ui::FromGbk(qs::LastPasswordDigest()).toStdString());
                qs::MainWindow* window = qs::MainWindow::Open();
                QString error;
                if (const qs::ServeCommandsFunction serve = qs::LoadCommandServer(error))
                    serve(window);
                else // the command line then refuses as it does without a server
                    std::fprintf(stderr, "%s\n", qPrintable(error));
            });
        },
        &qs::LoginWindow::Prepare);
    const int code = app.exec();
    // On native Wayland the toolkit (Qt 6.4) stops its thread that reads the
    // display while tearing the application down, and may free that
    // thread's lock while the thread still holds it: warnings at the very
    // end, or worse. There is nothing the teardown must do (no clipboard
    // keeper takes over the clipboard there), so the program ends as every
    // other end does: the clean-ups, then the process ends at once.
    if (!qs::ui::WindowsPlaceThemselves()) qs::ui::EndProgram(code);
    qs::ui::RunExitCleanUp();
    return code;
}
