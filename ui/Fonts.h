#pragma once
// The windows ask for Windows Chinese fonts by name (宋体, 楷体_GB2312, 黑体
// and the like). This maps those names to CJK fonts installed here; the
// program and the tests call it once at start-up, before any window exists.
#include <QString>

namespace qs::ui {

void InstallFontSubstitutions();

// Makes 宋体 at 12 pixels, the Chinese desktop's default GUI font, the
// font of every control that does not name its own. Call after
// InstallFontSubstitutions.
void UseDefaultGuiFont();

// The installed family that stands in for `family` (itself when installed).
QString ResolvedFontFamily(const QString& family);

} // namespace qs::ui
