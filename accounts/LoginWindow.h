#pragma once
// The login window: asks for the user name and password, checks them
// against the one account of the user file, and on success opens the main
// window and goes away. Its exit button slides it off the screen, which
// ends the program. Close requests (Alt+F4, Esc) are refused.
#include <QWidget>
#include <functional>
#include <memory>

namespace qs {

namespace Ui {
class LoginWindow;
} // namespace Ui

class LoginWindow : public QWidget {
    Q_OBJECT

public:
    // Creates the main window (its creation runs before it returns).
    using OpenMainWindow = std::function<void()>;

    // Reveals the window from the centre of the screen: the one Prepare
    // made, or else a new one. Returns the window, or null when it vanished
    // during the reveal.
    static LoginWindow* Load(OpenMainWindow openMainWindow);

    // Makes the window ahead of Load, hidden (its native window, pictures
    // and style made), so that Load shows it at once; it reads no file.
    // Once is enough: a window already prepared is kept.
    static void Prepare();

    explicit LoginWindow(OpenMainWindow openMainWindow);
    ~LoginWindow() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void logIn();
    void leave();
    void refuse(const QString& text, QWidget* focus = nullptr);

    std::unique_ptr<Ui::LoginWindow> ui_;
    OpenMainWindow openMainWindow_;
};

} // namespace qs
