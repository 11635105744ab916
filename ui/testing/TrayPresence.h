#pragma once
// TrayPresence: while it lives, the program sees a notification area (or
// none) as the test says, whatever the test machine has.
//
//   TrayPresence tray(true);
//   ... hide the main window to the tray ...
//   tray.set(false); // the panel went away
namespace qs::ui::testing {

class TrayPresence {
public:
    explicit TrayPresence(bool present);
    ~TrayPresence();
    TrayPresence(const TrayPresence&) = delete;
    TrayPresence& operator=(const TrayPresence&) = delete;

    void set(bool present) { present_ = present; }

private:
    bool present_;
};

} // namespace qs::ui::testing
