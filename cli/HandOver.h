#pragma once
// Handing a command to the running windows: one request and one reply over
// a local (Unix-domain) socket that only this user can reach, each a line of
// JSON. The request is {"arguments": [...]}, the reply {"code": n, "out":
// "...", "err": "..."}. Both sides bound what they read.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"

namespace qs::cli {

// The most bytes of a request, and of a reply, the line included.
inline constexpr std::size_t kMaxRequestBytes = 16 * 1024;
inline constexpr std::size_t kMaxReplyBytes = 256 * 1024;

std::string EncodeRequest(const std::vector<std::string>& arguments);
// Nothing for anything but a JSON object whose "arguments" is an array of
// at most 64 strings.
std::optional<std::vector<std::string>> DecodeRequest(std::string_view line);

std::string EncodeReply(const Reply& reply);
std::optional<Reply> DecodeReply(std::string_view line);

// Connects to `socketPath`, sends the request and waits for the reply, all
// within `timeout`. Nothing when no program listens there (or it does not
// answer in time, or answers with something else).
std::optional<Reply> HandOver(const std::string& socketPath, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds timeout);

} // namespace qs::cli
