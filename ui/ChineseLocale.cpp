#include "ui/ChineseLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <functional>

namespace qs::ui {

namespace {

// Installs a catalogue for the rest of the program's life; the one
// installed last is asked first.
void install(const std::function<bool(QTranslator&)>& load) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (load(*translator))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void UseChineseLocale() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    install([&](QTranslator& translator) {
        return translator.load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
    // What that catalogue leaves in English (the kinds the file dialogs
    // list: 文件夹), built in.
    install([](QTranslator& translator) {
        return translator.load(QStringLiteral(":/translations/qtbase_extra_zh_CN.qm"));
    });
}

} // namespace qs::ui
