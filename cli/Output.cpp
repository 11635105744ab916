/*
 * Sends each line of a command's text to standard output or standard error, or into a Reply. The
 * captured pointer takes the place of the terminal, and the noticed pointer receives a copy.
 * GatheredOutput points one of the two at a reply for as long as it lives. The file also turns
 * store and backup failures into messages.
 */
#include "cli/Output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "store/Gbk.h"
#include "store/RecordStore.h"

namespace qs::cli {
namespace {

Reply* captured = nullptr;
Reply* noticed = nullptr;

// A line of text to the stream, or to that part of the reply.
void put(std::string Reply::*part, std::FILE* stream, const std::string& text) {
    const std::string line = text + "\n";
    // A notice gets a copy whether or not the line is also captured; with both set, the line goes
    // into both replies and not to the stream.
    if (noticed) noticed->*part += line;
    if (captured)
        captured->*part += line;
    else
        std::fputs(line.c_str(), stream);
}

// What keeps the backups from a folder or file in their place: a link, or
// another user's (root's, left by a run as root, say).
std::string notOwnText(const std::string& path) {
    struct stat info;
    // lstat rather than stat, so a link is judged as a link and not by its target's owner; only a
    // non-link owned by another effective user gets its uid in the text.
    if (::lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && info.st_uid != ::geteuid())
        return path + " 属于另一个用户（uid " + std::to_string(info.st_uid) +
               "），程序不会使用它：请把它交还给当前用户，或者移走它";
    return "备份文件夹中有链接或不属于当前用户的文件，程序不会使用它们：" + path;
}

} // namespace

void Out(const std::string& text) { put(&Reply::out, stdout, text); }

void Say(const std::string& text) { put(&Reply::err, stderr, text); }

int Failure(const std::string& text) {
    Say(text);
    return kFailed;
}

int WrongUsage(const std::string& text) {
    Say(text);
    Say("用法见 qingsong --help");
    return kWrongUsage;
}

// A relayed reply is printed to the terminal even while captured is set; only the notice copy
// depends on gathering.
void Relay(const Reply& reply) {
    if (noticed) {
        noticed->out += reply.out;
        noticed->err += reply.err;
    }
    std::fputs(reply.out.c_str(), stdout);
    std::fputs(reply.err.c_str(), stderr);
}

// gathering_ binds to the captured or noticed pointer itself, so assigning to it here redirects
// put for every caller until the destructor clears it.
GatheredOutput::GatheredOutput(Reply& reply, Kind kind) : gathering_(kind == Instead ? captured : noticed) {
    gathering_ = &reply;
}
GatheredOutput::~GatheredOutput() { gathering_ = nullptr; }

std::string StoreFailure(const std::string& prefix) {
    return prefix + std::to_string(LastErrorCode()) + GbkToUtf8(LastErrorMessage()).text;
}

std::string BackupProblemText(const backup::Outcome& outcome) {
    switch (outcome.problem) {
        case backup::Problem::None:
            return "";
        case backup::Problem::SourceMissing:
            return "记录文件不在：" + outcome.detail;
        case backup::Problem::SourceUnreadable:
            return "记录文件无法读取：" + outcome.detail;
        case backup::Problem::DiskFull:
            return "磁盘已满：" + outcome.detail;
        case backup::Problem::NotWritable:
            return "文件夹不能写入：" + outcome.detail;
        case backup::Problem::WriteFailed:
            return "写入失败：" + outcome.detail;
        case backup::Problem::Damaged:
            return "已损坏：" + outcome.detail;
        case backup::Problem::BackupGone:
            return "这个备份已经不存在了：" + outcome.detail;
        case backup::Problem::NotOwn:
            return notOwnText(outcome.detail);
    }
    // Reached only for a problem value outside the listed cases; the bare detail is then the
    // message.
    return outcome.detail;
}

} // namespace qs::cli
