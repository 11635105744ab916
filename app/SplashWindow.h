#pragma once
// The splash window and the start-up it runs: the single-instance guard,
// the finish of a restore cut short, the salt of the password digest, the check of the two record files with
// the installation of a missing one, and the hand-over to the login window.
#include <QWidget>
#include <functional>
#include <memory>

namespace qs {

namespace Ui {
class SplashWindow;
} // namespace Ui

class SplashWindow : public QWidget {
    Q_OBJECT

public:
    // Loads the login window (the hand-over).
    using LoadLoginWindow = std::function<void()>;
    // Makes the login window ahead, while the splash window waits before
    // the hand-over, so that it shows as soon as the wait ends.
    using PrepareLoginWindow = std::function<void()>;

    // The name of the single-instance guard.
    static const char* const kInstanceName;

    // Creates the splash window and runs the whole start-up before it
    // returns. The window stays only when an installation failed; otherwise
    // it is on its way out (destroyed once the event loop runs) or the
    // program has been told to end.
    static void Load(LoadLoginWindow loadLoginWindow, PrepareLoginWindow prepareLoginWindow = {});

    ~SplashWindow() override;

private:
    SplashWindow(LoadLoginWindow loadLoginWindow, PrepareLoginWindow prepareLoginWindow);
    void start();
    void checkRecordFiles();
    void handOver();

    std::unique_ptr<Ui::SplashWindow> ui_;
    LoadLoginWindow loadLoginWindow_;
    PrepareLoginWindow prepareLoginWindow_;
    bool handedOver_ = false;
};

} // namespace qs
