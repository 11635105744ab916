#include "ui/testing/TabChain.h"

#include <QWidget>

namespace qs::ui::testing {

QStringList TabChain(QWidget* window, const QString& first) {
    QStringList names;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        const QString name = widget->objectName();
        // Parts of compound controls (the text box inside a date box) are
        // reached through their control.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || widget->focusProxy()) continue;
        if ((widget->focusPolicy() & Qt::TabFocus) && window->isAncestorOf(widget)) names << name;
    }
    const qsizetype start = names.indexOf(first);
    if (start > 0) names = names.mid(start) + names.first(start);
    return names;
}

} // namespace qs::ui::testing
