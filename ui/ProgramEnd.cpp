#include "ui/ProgramEnd.h"

#include "ui/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace qs::ui {
namespace {

std::vector<std::function<void()>>& cleanUps() {
    static std::vector<std::function<void()>> list;
    return list;
}

std::function<void(int)>& endHandler() {
    static std::function<void(int)> handler;
    return handler;
}

} // namespace

void AddExitCleanUp(std::function<void()> cleanUp) { cleanUps().push_back(std::move(cleanUp)); }

void RunExitCleanUp() {
    // Each clean-up runs once, even if a clean-up ends the program again.
    std::vector<std::function<void()>> pending;
    pending.swap(cleanUps());
    for (auto& cleanUp : pending)
        if (cleanUp) cleanUp();
}

void EndProgram(int code) {
    if (endHandler()) {
        endHandler()(code);
        return;
    }
    RunExitCleanUp();
    // The end may come from deep inside a handler running in a nested event
    // loop, with windows and the application object still on the stack.
    // Running static destructors then would tear down the toolkit under live
    // objects, so the process ends here without unwinding; the clean-ups
    // above have released what must be released.
    std::fflush(nullptr);
    std::_Exit(code);
}

void FatalStop() {
    ShowMessageBox(QStringLiteral("运行时出错!\r\n\r\n错误代码：5\r\n\r\n错误信息：数据或数组类型不匹配\r\n"),
                   QStringLiteral("错误"), Buttons::Ok, Icon::Error);
    EndProgram(-1);
}

void SetProgramEndHandler(std::function<void(int code)> handler) { endHandler() = std::move(handler); }

} // namespace qs::ui
