/*
 * Keeps one table source and asks it again on every call. When no table comes back, the user gets
 * an error box.
 */
#include "editor/ExtraWindows.h"

#include "ui/MessageBox.h"

namespace qs {
namespace {

ExtraWindowsSource gSource = nullptr;

} // namespace

void SetExtraWindowsSource(ExtraWindowsSource source) { gSource = source; }

const ExtraWindows* ExtraWindowsOrTell() {
    // Stays as the reason when no source has been set.
    QString error = QStringLiteral("程序不完整");
    const ExtraWindows* windows = gSource ? gSource(error) : nullptr;
    if (!windows)
        ui::ShowMessageBox(QStringLiteral("无法打开这个窗口：") + error, {}, ui::Buttons::Ok, ui::Icon::Error);
    return windows;
}

} // namespace qs
