/*
 * Turns an Outcome into the sentence the user reads: each Problem picks one fixed message, and any
 * detail the failure carried (a system reason or a path) is added at the end in full-width
 * parentheses.
 */
#include "sync/core/Outcome.h"

namespace qs::sync {

std::string Text(const Outcome& outcome) {
    std::string text;
    switch (outcome.problem) {
        case Problem::None:
            // None returns an empty string even when a detail is set, so an empty text always
            // means nothing went wrong.
            return {};
        case Problem::NoMachineName:
            text = "电脑的名称不能为空，不能超过 32 个字，也不能换行";
            break;
        case Problem::MachineFileFailed:
            text = "无法读写本机的同步身份文件，这次没有同步";
            break;
        case Problem::FolderMissing:
            text = "同步文件夹不在（可能是网盘或移动硬盘没有连上），这次没有同步，本机的记录都还在";
            break;
        case Problem::FolderReadOnly:
            text = "同步文件夹不能写入，这次没有同步，本机的记录都还在";
            break;
        case Problem::WriteFailed:
            text = "写入同步文件夹失败（可能是磁盘空间不够），这次没有同步完，本机的记录都还在，下次同步时再写";
            break;
        case Problem::KeyFileDamaged:
            text = "同步文件夹里的密钥文件已损坏，无法同步";
            break;
        case Problem::OtherPassword:
            text = "同步文件夹里的记录是用另一个账户密码加密的，本机没有读取。请在各台电脑上使用相同的账户密码";
            break;
        case Problem::OwnFileAhead:
            text = "同步文件夹里有本机以前做的修改，本机的记录里却没有（可能是从备份恢复过），要先把它们取回再同步";
            break;
        case Problem::NotJoined:
            text = "还没有选择同步文件夹";
            break;
        case Problem::ProgramFolder:
            text = "同步文件夹不能是存放记录文件的程序文件夹，请另选一个文件夹";
            break;
        case Problem::RecordsFailed:
            text = "读写本机的记录失败，这次没有同步完，下次同步时再继续";
            break;
    }
    // Example: FolderMissing with detail "/mnt/x" gives the folder message followed by （/mnt/x）;
    // an empty detail adds nothing.
    if (!outcome.detail.empty()) text += "（" + outcome.detail + "）";
    return text;
}

} // namespace qs::sync
