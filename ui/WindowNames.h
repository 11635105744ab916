#pragma once
// The old window-name property of X11 (WM_NAME) in UTF-8, as the newer one
// (_NET_WM_NAME) is. The toolkit writes WM_NAME in the encoding of the C
// library's locale, so under the C locale a Chinese title turns into
// mojibake for the tools and window managers that read only WM_NAME.

namespace qs::ui {

// Call before the QApplication is created: from its start on, every
// top-level window's WM_NAME is rewritten in UTF-8 (type UTF8_STRING) when
// the window is shown and whenever its title changes. Nothing happens on
// platforms other than X11.
void WriteWindowNamesInUtf8();

} // namespace qs::ui
