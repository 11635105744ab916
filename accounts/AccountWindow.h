#pragma once
// The account settings window: sets the one login account, a user name and
// the digest of a password, in the single record of the user file. Always
// modal. It does not show the current account and does not ask for the old
// password.
//
// The record store's cursor is shared by every window. Saving opens the user
// file, which becomes current, and closes it again; when the window goes
// away, whichever file was current before it opened is current again, on
// the same record, so the windows behind it carry on where they were.
#include <QDialog>
#include <string>
#include <memory>

namespace qs {

namespace Ui {
class AccountWindow;
} // namespace Ui

class AccountWindow : public QDialog {
    Q_OBJECT

public:
    // Opens the window modally and returns once it has gone.
    static void Run(QWidget* parent = nullptr);

    explicit AccountWindow(QWidget* parent = nullptr);
    ~AccountWindow() override;

    // Every way out (save, 取消, the close box, Alt+F4, Esc) ends here.
    void done(int result) override;

private:
    void confirm();
    void refuse(const QString& text, QWidget* focus);
    void reportFailure(const std::string& storeMessage);

    std::unique_ptr<Ui::AccountWindow> ui_;
    std::string previousCurrentFile_;
};

} // namespace qs
