// Watches the windows of an X display as the server reports them, and
// prints what it sees, one line each, flushed at once, each stamped with the
// monotonic clock (seconds, the clock Python's time.monotonic reads) at the
// moment the report was read from the server:
//
//   <t> ready                          the windows already there are known
//   <t> name <window> <name>           a window's name, once it has one
//   <t> size <window> <width> <height> a named window's size, as it changes
//   <t> shown <window>                 a named window became viewable: it and
//                                      every window it lies in are mapped
//   <t> hidden <window>                it no longer is (unmapped or destroyed)
//   <t> gone <window>                  it was destroyed
//
// It selects the structure reports of every window, the root's children
// and theirs alike, so that a window the window manager puts into a frame
// of its own is still followed, and the property reports, for the names.
// Only windows with a name (_NET_WM_NAME, else WM_NAME) are printed; a name
// given later prints the window's size, and whether it is shown, with it.
//
//   e2e_window_watcher   runs until its standard output or the display closes
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace {

struct Window {
    std::string name;
    bool named = false;
    bool viewable = false;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

class Watcher {
public:
    explicit Watcher(xcb_connection_t* connection) : connection_(connection) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        netWmName_ = atom("_NET_WM_NAME");
    }

    void run() {
        watch(root_, now());
        line(now(), "ready");
        std::fflush(stdout);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const double stamp = now();
            handle(event, stamp);
            std::free(event);
            // Reports read with this one share its stamp: they were already
            // waiting when it was read.
            while (xcb_generic_event_t* queued = xcb_poll_for_queued_event(connection_)) {
                handle(queued, stamp);
                std::free(queued);
            }
            if (std::fflush(stdout) != 0) return;
        }
    }

private:
    static double now() {
        timespec time{};
        clock_gettime(CLOCK_MONOTONIC, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
    }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    static void line(double stamp, const char* what, xcb_window_t window = XCB_WINDOW_NONE,
                     const std::string& rest = {}) {
        if (window == XCB_WINDOW_NONE)
            std::printf("%.6f %s\n", stamp, what);
        else if (rest.empty())
            std::printf("%.6f %s %u\n", stamp, what, window);
        else
            std::printf("%.6f %s %u %s\n", stamp, what, window, rest.c_str());
    }

    // Follows the window and, at once, what it already is: its children,
    // size, name and whether it is shown. A window mapped before its
    // reports were selected counts as shown when this learns of it.
    void watch(xcb_window_t window, double stamp) {
        follow(window, stamp);
        checkShown(stamp);
    }

    void follow(xcb_window_t window, double stamp) {
        if (windows_.count(window)) return;
        const std::uint32_t mask =
            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        const xcb_query_tree_cookie_t tree = xcb_query_tree(connection_, window);
        const xcb_get_geometry_cookie_t geometry = xcb_get_geometry(connection_, window);
        windows_[window];
        if (xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(connection_, geometry, nullptr)) {
            windows_[window].width = reply->width;
            windows_[window].height = reply->height;
            std::free(reply);
        }
        readName(window, stamp);
        if (xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection_, tree, nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(reply);
            const std::vector<xcb_window_t> list(children, children + xcb_query_tree_children_length(reply));
            std::free(reply);
            for (const xcb_window_t child : list) follow(child, stamp);
        }
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, bool& present) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1024), nullptr);
        present = reply && reply->type != XCB_ATOM_NONE;
        std::string text;
        if (present)
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
        for (char& c : text)
            if (c == '\n' || c == '\r') c = ' ';
        return text;
    }

    void readName(xcb_window_t window, double stamp) {
        if (!windows_.count(window)) return;
        bool present = false;
        std::string name = property(window, netWmName_, XCB_GET_PROPERTY_TYPE_ANY, present);
        if (!present) name = property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, present);
        if (!present) return;
        Window& known = windows_[window];
        const bool first = !known.named;
        if (!first && known.name == name) return;
        known.named = true;
        known.name = name;
        line(stamp, "name", window, name);
        if (first) {
            known.viewable = isViewable(xcb_get_window_attributes(connection_, window));
            line(stamp, "size", window, std::to_string(known.width) + " " + std::to_string(known.height));
            if (known.viewable) line(stamp, "shown", window);
        }
    }

    bool isViewable(xcb_get_window_attributes_cookie_t cookie) {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(connection_, cookie, nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    // Asks the server which named windows are viewable now; it alone knows
    // whether every window a window lies in is mapped.
    void checkShown(double stamp) {
        std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> asked;
        for (const auto& [window, known] : windows_)
            if (known.named) asked.emplace_back(window, xcb_get_window_attributes(connection_, window));
        for (const auto& [window, cookie] : asked) {
            const bool viewable = isViewable(cookie);
            const auto found = windows_.find(window);
            if (found == windows_.end() || found->second.viewable == viewable) continue;
            found->second.viewable = viewable;
            line(stamp, viewable ? "shown" : "hidden", window);
        }
    }

    void resized(xcb_window_t window, std::uint16_t width, std::uint16_t height, double stamp) {
        const auto found = windows_.find(window);
        if (found == windows_.end()) return;
        Window& known = found->second;
        if (known.width == width && known.height == height) return;
        known.width = width;
        known.height = height;
        if (known.named) line(stamp, "size", window, std::to_string(width) + " " + std::to_string(height));
    }

    void destroyed(xcb_window_t window, double stamp) {
        const auto found = windows_.find(window);
        if (found == windows_.end()) return;
        if (found->second.named) {
            if (found->second.viewable) line(stamp, "hidden", window);
            line(stamp, "gone", window);
        }
        windows_.erase(found);
    }

    void handle(xcb_generic_event_t* event, double stamp) {
        switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY:
                watch(reinterpret_cast<xcb_create_notify_event_t*>(event)->window, stamp);
                break;
            case XCB_REPARENT_NOTIFY:
                watch(reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window, stamp);
                checkShown(stamp);
                break;
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
                checkShown(stamp);
                break;
            case XCB_CONFIGURE_NOTIFY: {
                const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                resized(configure->window, configure->width, configure->height, stamp);
                break;
            }
            case XCB_DESTROY_NOTIFY:
                destroyed(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window, stamp);
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->atom == netWmName_ || change->atom == XCB_ATOM_WM_NAME) readName(change->window, stamp);
                break;
            }
            default: // errors about windows that went away meanwhile, and the rest
                break;
        }
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
    std::map<xcb_window_t, Window> windows_;
};

} // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "e2e_window_watcher: no X server\n");
        return 1;
    }
    Watcher(connection).run();
    xcb_disconnect(connection);
    return 0;
}
