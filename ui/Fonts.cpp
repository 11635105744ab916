#include "ui/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace qs::ui {
namespace {

struct FontRole {
    QStringList windowsNames; // the names the forms ask for
    QStringList candidates;   // installed families that may stand in, best first
};

// Serif (Song) faces are preferred for 宋体 and Kai faces for 楷体 where such
// fonts are installed; the WenQuanYi fonts serve for all of them otherwise.
const QList<FontRole>& fontRoles() {
    // Built once, on first use, and only read afterwards.
    static const QList<FontRole> roles = {
        {{"宋体", "SimSun", "新宋体", "NSimSun", "仿宋", "仿宋_GB2312", "FangSong", "FangSong_GB2312"},
         {"AR PL UMing CN", "Noto Serif CJK SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"}},
        {{"楷体", "楷体_GB2312", "KaiTi", "KaiTi_GB2312", "华文行楷", "华文楷体", "STKaiti", "隶书", "LiSu"},
         {"AR PL UKai CN", "Noto Serif CJK SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei"}},
        {{"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "幼圆", "YouYuan"},
         {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "WenQuanYi Zen Hei"}},
        {{"Times New Roman"}, {"Liberation Serif", "DejaVu Serif", "WenQuanYi Zen Hei"}},
        {{"MS Sans Serif", "Tahoma", "Arial"}, {"Liberation Sans", "DejaVu Sans", "WenQuanYi Micro Hei"}},
    };
    return roles;
}

// Keeps the candidates' order, so the first one found is the best one installed; the match ignores
// case, and the candidate's own spelling is returned.
QStringList installed(const QStringList& candidates) {
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString& candidate : candidates)
        if (families.contains(candidate, Qt::CaseInsensitive)) found.append(candidate);
    return found;
}

} // namespace

void InstallFontSubstitutions() {
    for (const FontRole& role : fontRoles()) {
        const QStringList standIns = installed(role.candidates);
        // With no candidate installed, the role's names get no substitution at all.
        if (standIns.isEmpty()) continue;
        for (const QString& name : role.windowsNames) QFont::insertSubstitutions(name, standIns);
    }
}

void UseDefaultGuiFont() {
    QFont font(ResolvedFontFamily(QStringLiteral("宋体")));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

QString ResolvedFontFamily(const QString& family) {
    // A family installed under the asked name wins, even when it is one of the Windows names.
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return family;
    for (const FontRole& role : fontRoles()) {
        if (!role.windowsNames.contains(family, Qt::CaseInsensitive)) continue;
        const QStringList standIns = installed(role.candidates);
        if (!standIns.isEmpty()) return standIns.first();
    }
    return family;
}

} // namespace qs::ui
