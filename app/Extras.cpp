#include "app/Extras.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace qs {
namespace {

const Extras* gExtras = nullptr;

// The symbol `name` of the module `fileName` beside the running executable,
// loaded once and kept to the end; nullptr with the reason in `error`.
void* moduleSymbol(const char* fileName, const char* name, QString& error) {
    std::error_code failed;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path() / fileName;
    const QString shown = QString::fromStdString(path.string());
    // Every symbol bound now: a module that does not fit this executable
    // fails here, with the reason, not in the middle of a window.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = ::dlerror();
        error = QStringLiteral("无法载入 %1（%2）").arg(shown, QString::fromLocal8Bit(reason ? reason : ""));
        return nullptr;
    }
    void* symbol = ::dlsym(module, name);
    if (!symbol) {
        ::dlclose(module);
        error = QStringLiteral("%1 不是本程序的组件").arg(shown);
    }
    return symbol;
}

} // namespace

void SetLinkedExtras(const Extras* extras) { gExtras = extras; }

const Extras* LoadExtras(QString& error) {
    if (gExtras) return gExtras;
    using Table = const Extras* (*)();
    if (const auto table = reinterpret_cast<Table>(moduleSymbol(QS_EXTRAS_MODULE, "qs_extras_table", error)))
        gExtras = table();
    return gExtras;
}

calendar::ArrangementIcsReader ArrangementIcsReaderOfExtras(std::string& error) {
    QString reason;
    const Extras* extras = LoadExtras(reason);
    if (!extras) error = reason.toStdString();
    return extras ? extras->readArrangementIcs : nullptr;
}

ServeCommandsFunction LoadCommandServer(QString& error) {
    return reinterpret_cast<ServeCommandsFunction>(moduleSymbol(QS_COMMANDS_MODULE, "qs_serve_commands", error));
}

} // namespace qs
