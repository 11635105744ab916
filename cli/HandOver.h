#pragma once
// Handing a command to the running windows over a local (Unix-domain) socket
// that only this user can reach, in lines of JSON. Both sides bound what
// they read.
//
//   client                                  windows
//   {"arguments": [...]}          ->
//                                 <-        {"ready": true}
//   {"go": true}                  ->        carries the command out
//                                 <-        {"code": n, "out": "...", "err": "..."}
//
// A command is carried out only once the client said go, and a client that
// said go waits for the answer however long it takes (telling the user it
// waits): so a client that gives up has given up before anything was done,
// and a command that was carried out is answered. Windows serving as many
// clients as they take answer {"busy": true} at once; a request they cannot
// read is answered at once with its reply.
#include <chrono>
#include <functional>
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

// The windows' other lines.
inline constexpr char kReadyLine[] = "{\"ready\":true}\n";
inline constexpr char kGoLine[] = "{\"go\":true}\n";
inline constexpr char kBusyLine[] = "{\"busy\":true}\n";

enum class HandedOver {
    Answered, // `reply` holds the answer
    NoOne,    // no program listens there (or one of another user)
    Busy,     // the windows were busy with other clients all the time
    NotTaken, // the windows did not take the command up in time: nothing was done
    Lost,     // the windows took it up and went before answering: done or not
};

struct HandOverResult {
    HandedOver end = HandedOver::NoOne;
    Reply reply;
};

// Connects to `socketPath` and hands the command over. The windows have
// `timeout` to take it up (busy windows are tried again meanwhile); once the
// client said go, it waits for the answer without limit. `onWait` runs once
// when an answer is slow to come (after `patience`).
HandOverResult HandOver(const std::string& socketPath, const std::vector<std::string>& arguments,
                        std::chrono::milliseconds timeout, const std::function<void()>& onWait = {},
                        std::chrono::milliseconds patience = std::chrono::seconds(1));

} // namespace qs::cli
