#pragma once
// The check of an RFC 3161 time-stamp reply against the manifest of an
// evidence package, as the command line runs it:
//     qingsong verify --timestamp reply.tsr manifest.sha256
// It needs neither the record files nor the password.
#include <string>

namespace qs::cli {

// Prints each point of the check (状态, 摘要, 签名, 时间) and its verdict.
// 0 when the reply is taken (granted, the manifest's digest, a signature
// that holds; whether a trusted authority vouches for it is said), 1 when it
// is refused or a file cannot be read.
int CheckTimestampReply(const std::string& replyPath, const std::string& manifestPath);

} // namespace qs::cli
