// The password of the commands that ask for one, checked as the login
// window checks it.
#include "cli/Invocation.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "accounts/core/PasswordDigest.h"
#include "cli/Output.h"
#include "store/Gbk.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"

namespace qs::cli {
namespace {

namespace fs = std::filesystem;

// One line typed at the terminal without echo, or read from standard input.
std::optional<std::string> readPassword(bool fromStdin) {
    const bool terminal = isatty(STDIN_FILENO);
    if (!fromStdin && !terminal) return std::nullopt;
    termios saved{};
    const bool hide = !fromStdin && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!fromStdin) std::fputs("密码：", stderr);
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (!read && line.empty()) return std::string();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace

int Invocation::checkPassword() {
    const auto password = readPassword(parser.isSet("password-stdin"));
    if (!password) return WrongUsage("这个命令需要密码：请在终端运行，或加 --password-stdin 从标准输入读取");
    // Asked first, so that no other command waits on the prompt.
    if (const int refused = take("找不到用户文件：" + UserFilePath())) return refused;
    std::error_code error;
    if (!fs::exists(UserFilePath(), error)) return Failure("找不到用户文件：" + UserFilePath());
    RecordStore store;
    if (!OpenUserFile(store)) return Failure(StoreFailure("用户数据库无法打开："));
    const FieldValue stored = store.ReadField(user::kPassword);
    if (LastErrorCode() != 0 || stored.kind != ValueKind::Text) return Failure(StoreFailure("用户数据库无法读取："));
    SetSaltMaterial(Gbk(kCreditText));
    const bool matches = PasswordDigest(Utf8ToGbk(*password).text) == stored.text;
    ReleaseSaltMaterial();
    store.Close();
    if (!matches) return Failure("密码错误");
    password_ = *password;
    return kSucceeded;
}

} // namespace qs::cli
