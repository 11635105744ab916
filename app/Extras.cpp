#include "app/Extras.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace qs {
namespace {

const Extras* gExtras = nullptr;

std::filesystem::path moduleBesideExecutable() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return executable.parent_path() / QS_EXTRAS_MODULE;
}

} // namespace

void SetLinkedExtras(const Extras* extras) { gExtras = extras; }

const Extras* LoadExtras(QString& error) {
    if (gExtras) return gExtras;
    const std::filesystem::path path = moduleBesideExecutable();
    // Every symbol bound now: a module that does not fit this executable
    // fails here, with the reason, not in the middle of a window.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = ::dlerror();
        error = QStringLiteral("无法载入 %1（%2）")
                    .arg(QString::fromStdString(path.string()), QString::fromLocal8Bit(reason ? reason : ""));
        return nullptr;
    }
    using Table = const Extras* (*)();
    const auto table = reinterpret_cast<Table>(::dlsym(module, "qs_extras_table"));
    if (!table) {
        ::dlclose(module);
        error = QStringLiteral("%1 不是本程序的组件").arg(QString::fromStdString(path.string()));
        return nullptr;
    }
    gExtras = table(); // kept loaded to the end
    return gExtras;
}

} // namespace qs
