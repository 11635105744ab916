/*
 * Runs the time-stamp check on a reply file and a manifest file, prints its report, and turns the
 * verdict into the exit code.
 */
#include "cli/TimestampCheck.h"

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "history/evidence/Timestamp.h"

namespace qs::cli {

int CheckTimestampReply(const std::string& replyPath, const std::string& manifestPath) {
    const evidence::TimestampFilesCheck read = evidence::CheckTimestampFiles(replyPath, manifestPath);
    if (!read.problem.empty()) return Failure("无法核对时间戳：" + read.problem);
    std::string report = evidence::TimestampReport(read.check);
    // The report's final newline is dropped because Out adds one of its own.
    if (!report.empty() && report.back() == '\n') report.pop_back();
    Out(report);
    return read.check.accepted() ? kSucceeded : kFailed;
}

} // namespace qs::cli
