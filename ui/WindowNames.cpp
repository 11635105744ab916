/*
 * Rewrites each top-level window's WM_NAME with the bytes of its UTF-8 _NET_WM_NAME, through an
 * event filter on the application that reacts to shows and title changes. installWriter sets the
 * filter up only when a QGuiApplication runs on X11. The filter interns both atom names once, and
 * copyName then reads _NET_WM_NAME over XCB and writes it back as WM_NAME.
 */
#include "ui/WindowNames.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace qs::ui {
namespace {

// With only_if_exists set to 0 the atom is created if missing; a failed request yields
// XCB_ATOM_NONE, which turns copying off.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
}

// Copies the UTF-8 _NET_WM_NAME the toolkit wrote into WM_NAME.
class WindowNameWriter : public QObject {
public:
    WindowNameWriter(QObject* parent, xcb_connection_t* connection)
        : QObject(parent), connection_(connection), netName_(atom(connection, "_NET_WM_NAME")),
          utf8_(atom(connection, "UTF8_STRING")) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::WindowTitleChange) return false;
        if (!watched->isWidgetType()) return false;
        const auto* widget = static_cast<QWidget*>(watched);
        // internalWinId stays 0 until a native window exists, so a window not yet created is
        // skipped.
        if (widget->isWindow() && widget->internalWinId() != 0)
            copyName(static_cast<xcb_window_t>(widget->internalWinId()));
        return false;
    }

private:
    void copyName(xcb_window_t window) {
        if (netName_ == XCB_ATOM_NONE || utf8_ == XCB_ATOM_NONE) return;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, netName_, utf8_, 0, 4096), nullptr);
        if (reply == nullptr) return;
        if (reply->type == utf8_ && reply->format == 8)
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, utf8_, 8,
                                static_cast<uint32_t>(xcb_get_property_value_length(reply)),
                                xcb_get_property_value(reply));
        std::free(reply);
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    xcb_atom_t netName_;
    xcb_atom_t utf8_;
};

void installWriter() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) return;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    application->installEventFilter(new WindowNameWriter(application, x11->connection()));
}

} // namespace

// The routine runs from the QCoreApplication constructor, so the filter is in place before any
// window is shown.
void WriteWindowNamesInUtf8() { qAddPreRoutine(installWriter); }

} // namespace qs::ui
