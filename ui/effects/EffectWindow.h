#pragma once
// What the window effects need from a window and from its surroundings.
//
// The effect loops talk only to this interface, so a test can drive them
// against a window that records every call and check the exact order of
// alphas, positions, sizes, waits and liveness checks. The program uses
// WidgetEffectWindow, which stands for a real QWidget.
//
// A window that has been destroyed must stay safe to talk to: every setter
// then does nothing and every getter answers 0 (or false).

namespace qs::ui {

class EffectWindow {
public:
    virtual ~EffectWindow() = default;

    // Created and not yet destroyed (a requested destruction that the event
    // loop has not carried out yet still counts as existing).
    virtual bool exists() const = 0;

    // Outer size; setting one keeps the top-left corner where it is.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;

    // Position of the outer window on the screen; each setter keeps the
    // other coordinate.
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual void setLeft(int left) = 0;
    virtual void setTop(int top) = 0;

    // The client area: its size and the screen position of its top-left
    // corner (the window's own position for a window without a frame).
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    virtual int clientOriginX() const = 0;
    virtual int clientOriginY() const = 0;

    virtual void show() = 0;
    // Whole-window opacity, 0 transparent to 255 opaque; anything outside
    // that range counts as 255.
    virtual void setAlpha(int alpha) = 0;
    // Restores a minimized or maximized window and centres it on the screen;
    // a hidden window does not move.
    virtual void centre() = 0;
    // Asks for destruction; it happens when the event loop next handles it.
    virtual void destroy() = 0;

    // The surroundings the effects wait and decide with.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual void delay(int ms) = 0;
    virtual void processEvents() = 0;
    // A number from 1 to n from a generator freshly seeded from the clock.
    virtual int randomFrom1To(int n) = 0;
};

} // namespace qs::ui
