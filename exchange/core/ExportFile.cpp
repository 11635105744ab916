/*
 * Names export files by their format, turns errno values and SafeFile failures into messages in
 * the program's words, and decides from a Scan whether an export is committed. Finish is the usual
 * end: ScanProblem may mark the file failed, then Commit commits it and outcomeOf turns the file's
 * state into an Outcome.
 */
#include "exchange/core/ExportFile.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

#include "exchange/core/ExportRecords.h"
#include "store/Gbk.h"

namespace qs::exchange {
namespace {

// Each known extension is stripped in this order, each test on the already shortened name.
// "x.ics.csv" as a workbook loses ".csv" and then ".ics" and becomes "x.xlsx", but "x.csv.ics"
// only loses ".ics" and becomes "x.csv.xlsx".
constexpr ExportFormat kFormats[] = {ExportFormat::Workbook, ExportFormat::Csv, ExportFormat::Calendar};

bool endsWith(const std::string& path, const char* extension) {
    const std::size_t size = std::strlen(extension);
    // strcasecmp makes the match case-blind, so "ALL.XLSX" is kept as a workbook name.
    return path.size() >= size && ::strcasecmp(path.c_str() + path.size() - size, extension) == 0;
}

} // namespace

const char* ExportExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Workbook:
            return ".xlsx";
        case ExportFormat::Csv:
            return ".csv";
        case ExportFormat::Calendar:
            return ".ics";
    }
    // Reached only for a value outside the enum, which then gets no extension.
    return "";
}

std::string WithExportExtension(const std::string& path, ExportFormat format) {
    const char* extension = ExportExtension(format);
    if (endsWith(path, extension)) return path;
    std::string name = path;
    for (const ExportFormat other : kFormats)
        if (endsWith(name, ExportExtension(other))) name.resize(name.size() - std::strlen(ExportExtension(other)));
    return name + extension;
}

std::string SystemReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return "没有写入权限";
        case ENOSPC:
            return "磁盘空间不够";
        case EDQUOT:
            return "磁盘配额已用完";
        case EROFS:
            return "文件系统只读";
        case ENOENT:
        case ENOTDIR:
            return "文件夹不存在";
        case EISDIR:
            return "目标是一个文件夹";
        case ENAMETOOLONG:
            return "文件名太长";
        case EIO:
            return "磁盘读写错误";
        case EMFILE:
        case ENFILE:
            return "打开的文件过多";
        default:
            // Unlisted errors keep their number and the C library's text.
            return std::string("系统错误 ") + std::to_string(error) + "（" + std::strerror(error) + "）";
    }
}

namespace {

Outcome outcomeOf(const SafeFile& file) {
    // A message the writer set with fail() wins over any step failure.
    if (!file.message().empty()) return {file.message()};
    // A target with no file name after the last slash is reported as such, before the failed step
    // is looked at.
    if (file.target().empty() || file.target().back() == '/') return {"没有给出文件名"};
    const char* step = "无法写入";
    switch (file.failedStep()) {
        // No failed step means success: an empty Outcome.
        case files::Step::None:
            return {};
        case files::Step::Create:
            step = "无法在目标文件夹中写入";
            break;
        case files::Step::Write:
            break;
        case files::Step::Rename:
            step = "无法替换";
            break;
    }
    return {std::string(step) + "“" + file.target() + "”：" + SystemReason(file.error())};
}

} // namespace

Outcome Commit(SafeFile& file) {
    file.commit();
    return outcomeOf(file);
}

std::string ScanProblem(const Scan& scan) {
    // The store's error text is GBK and is converted before it is joined to the UTF-8 message.
    if (scan.code != 0) return "无法读取记录：" + std::to_string(scan.code) + GbkToUtf8(StoreError(scan.code)).text;
    if (scan.records == 0) return kNothingToExport;
    return {};
}

Outcome Finish(SafeFile& file, const Scan& scan) {
    if (std::string problem = ScanProblem(scan); !problem.empty()) file.fail(std::move(problem));
    return Commit(file);
}

} // namespace qs::exchange
