// A desktop panel reduced to what the end-to-end runs need: a dock window
// along the bottom of the screen that reserves its height with
// _NET_WM_STRUT and _NET_WM_STRUT_PARTIAL, as the panels of GNOME, KDE, Xfce
// and LXQt do, so that the window manager's work area (_NET_WORKAREA, what
// the toolkit gives as a screen's available geometry) leaves it out.
//
//   e2e_panel <height>   prints "ready" once the work area leaves the panel
//                        out, then runs until killed
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The height of the root's _NET_WORKAREA (of the first desktop), or 0.
std::uint32_t WorkAreaHeight(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t workArea) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, workArea, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::uint32_t height = 0;
    if (reply && xcb_get_property_value_length(reply) >= 16)
        height = static_cast<const std::uint32_t*>(xcb_get_property_value(reply))[3];
    std::free(reply);
    return height;
}

} // namespace

int main(int argc, char** argv) {
    const int height = argc == 2 ? std::atoi(argv[1]) : 0;
    if (height <= 0) {
        std::fprintf(stderr, "usage: e2e_panel <height>\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "e2e_panel: no X server\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint16_t width = screen->width_in_pixels;
    const std::int16_t top = static_cast<std::int16_t>(screen->height_in_pixels - height);

    const xcb_window_t panel = xcb_generate_id(connection);
    const std::uint32_t values[] = {0x404040u};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, panel, screen->root, 0, top, width,
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, values);
    // Its place is its own (USPosition, USSize), not the window manager's choice.
    std::uint32_t hints[18] = {};
    hints[0] = 1u | 2u;
    hints[1] = 0;
    hints[2] = static_cast<std::uint32_t>(top);
    hints[3] = width;
    hints[4] = static_cast<std::uint32_t>(height);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, panel, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, hints);
    const xcb_atom_t dock = Atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, panel, Atom(connection, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    const std::uint32_t strut[] = {0, 0, 0, static_cast<std::uint32_t>(height)};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, panel, Atom(connection, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                        32, 4, strut);
    // left, right, top, bottom, then the start and end of each edge's stretch.
    const std::uint32_t partial[] = {0, 0, 0, static_cast<std::uint32_t>(height),   0, 0, 0, 0,
                                     0, 0, 0, static_cast<std::uint32_t>(width - 1)};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, panel, Atom(connection, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, partial);
    xcb_map_window(connection, panel);
    xcb_flush(connection);

    const xcb_atom_t workArea = Atom(connection, "_NET_WORKAREA");
    const std::uint32_t wanted = screen->height_in_pixels - static_cast<std::uint32_t>(height);
    for (int tries = 0; WorkAreaHeight(connection, screen->root, workArea) != wanted; ++tries) {
        if (tries == 200) {
            std::fprintf(stderr, "e2e_panel: the window manager did not leave the panel out of the work area\n");
            return 1;
        }
        const timespec pause{0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) std::free(event);
    xcb_disconnect(connection);
    return 0;
}
