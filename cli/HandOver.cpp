/*
 * Encodes and decodes the JSON lines of the hand-over with Qt's JSON classes and runs the client's
 * side over a non-blocking Unix socket. HandOver connects, checks that the peer runs as this user,
 * sends the request and reads one line: a busy line means a fresh socket after a 50 ms pause, a
 * ready line means sending go and then waiting without limit for the reply, and any other line is
 * decoded as an immediate reply. await, readLine and sendAll measure against one steady-clock
 * deadline, and readLine keeps any bytes past a newline in `pending`, which serves the second line
 * read on the same socket.
 */
#include "cli/HandOver.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace qs::cli {
namespace {

constexpr int kMaxArguments = 64;

QByteArray bytesOf(std::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

std::optional<QJsonObject> objectOf(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytesOf(line), &error);
    // Valid JSON that is not an object, such as an array, is refused just as a parse error is.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

std::string lineOf(const QJsonObject& object) {
    // Compact output escapes any newline inside a string, so the only raw newline is the one added
    // here, which ends the line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// A descriptor closed when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

using Clock = std::chrono::steady_clock;

// Waits for `events` on `fd` until `deadline`; false when the time is up.
bool await(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // The time left is recomputed on each round, so a poll restarted after EINTR never
        // stretches the deadline.
        if (left <= 0) return false;
        pollfd one{fd, events, 0};
        const int ready = poll(&one, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

} // namespace

std::string EncodeRequest(const std::vector<std::string>& arguments) {
    QJsonArray list;
    for (const std::string& argument : arguments) list.append(QString::fromStdString(argument));
    return lineOf(QJsonObject{{"arguments", list}});
}

std::optional<std::vector<std::string>> DecodeRequest(std::string_view line) {
    // The size is checked before parsing, so an oversized line costs no JSON work.
    if (line.size() > kMaxRequestBytes) return std::nullopt;
    const auto object = objectOf(line);
    if (!object || !object->value("arguments").isArray()) return std::nullopt;
    const QJsonArray list = object->value("arguments").toArray();
    if (list.size() > kMaxArguments) return std::nullopt;
    std::vector<std::string> arguments;
    for (const QJsonValue& value : list) {
        // A single element that is not a string refuses the whole request; it is not skipped.
        if (!value.isString()) return std::nullopt;
        arguments.push_back(value.toString().toStdString());
    }
    return arguments;
}

std::string EncodeReply(const Reply& reply) {
    return lineOf(QJsonObject{
        {"code", reply.code}, {"out", QString::fromStdString(reply.out)}, {"err", QString::fromStdString(reply.err)}});
}

std::optional<Reply> DecodeReply(std::string_view line) {
    if (line.size() > kMaxReplyBytes) return std::nullopt;
    const auto object = objectOf(line);
    if (!object) return std::nullopt;
    const QJsonValue code = object->value("code"), out = object->value("out"), err = object->value("err");
    if (!code.isDouble() || !out.isString() || !err.isString()) return std::nullopt;
    // toInt(-1) gives -1 for a number that is not a whole int, such as 1.5, and the check below
    // then refuses it.
    const int value = code.toInt(-1);
    // Only the three exit codes pass, so a reply cannot make the client exit with any other code.
    if (value != kSucceeded && value != kFailed && value != kWrongUsage) return std::nullopt;
    return Reply{value, out.toString().toStdString(), err.toString().toStdString()};
}

namespace {

enum class Read { Line, TimeUp, Closed };

// Reads up to the end of the next line of `fd` into `line`, keeping what
// follows in `pending`; until `deadline` when there is one. `tell` runs
// every little while as it waits.
Read readLine(int fd, std::string& pending, std::string& line, std::optional<Clock::time_point> deadline,
              const std::function<void()>& tell) {
    for (;;) {
        // A line already in `pending` is returned before anything more is read.
        if (const std::size_t end = pending.find('\n'); end != std::string::npos) {
            line = pending.substr(0, end + 1);
            pending.erase(0, end + 1);
            return Read::Line;
        }
        // More than a reply's worth of bytes with no newline counts as closed, which keeps the
        // buffer bounded.
        if (pending.size() > kMaxReplyBytes) return Read::Closed;
        // Slices of at most 200 ms, so `tell` gets its chance that often even when there is no
        // deadline.
        std::chrono::milliseconds slice{200};
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) return Read::TimeUp;
            slice = std::min(slice, left);
        }
        if (!await(fd, POLLIN, Clock::now() + slice)) {
            tell();
            continue;
        }
        char buffer[4096];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A recv of 0 means the peer closed.
        if (got <= 0) return Read::Closed;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

// Sends all of `text` before `deadline`.
bool sendAll(int fd, std::string_view text, Clock::time_point deadline) {
    for (std::size_t sent = 0; sent < text.size();) {
        if (!await(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        const ssize_t wrote = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (wrote <= 0) return false;
        sent += static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

HandOverResult HandOver(const std::string& socketPath, const std::vector<std::string>& arguments,
                        std::chrono::milliseconds timeout, const std::function<void()>& onWait,
                        std::chrono::milliseconds patience) {
    const auto started = Clock::now();
    const auto deadline = started + timeout;
    bool told = false;
    const auto tell = [&] {
        // Timed from the start of HandOver, not from the go: with a patience of 1 s, windows that
        // stay busy through 50 ms pauses get onWait at about 1 s.
        if (told || !onWait || Clock::now() - started < patience) return;
        told = true;
        onWait();
    };
    // Busy windows are asked again after a moment, until the time is up.
    const auto pause = [&] {
        // Refuses when under 50 ms remain, so a retry never sleeps past the deadline.
        if (Clock::now() + std::chrono::milliseconds(50) >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        tell();
        return true;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit sun_path together with its terminating NUL; an empty or too long path
    // gives the default result, NoOne.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const std::string request = EncodeRequest(arguments);
    for (;;) {
        // A new socket on each try, since a socket whose connect failed, or whose peer answered
        // busy, is not used again.
        Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
        if (socket.fd < 0) return {};
        if (connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            // A full queue of connections: windows busy, or not running their loop.
            if (errno == EAGAIN && pause()) continue;
            // Any error other than a full queue, such as no socket file or no listener, counts as
            // NoOne.
            return {errno == EAGAIN ? HandedOver::Busy : HandedOver::NoOne, {}};
        }
        // Only a program of this user may answer for it.
        ucred peer{};
        socklen_t size = sizeof peer;
        // A peer of another user gets the default result, NoOne, and is sent nothing.
        if (getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) return {};
        if (!sendAll(socket.fd, request, deadline)) return {HandedOver::NotTaken, {}};
        std::string pending, line;
        if (readLine(socket.fd, pending, line, deadline, tell) != Read::Line) return {HandedOver::NotTaken, {}};
        if (line == kBusyLine) {
            if (pause()) continue;
            return {HandedOver::Busy, {}};
        }
        if (line != kReadyLine) {
            // readLine always keeps the newline, so dropping the last byte leaves just the JSON.
            const auto reply = DecodeReply(std::string_view(line).substr(0, line.size() - 1));
            return reply ? HandOverResult{HandedOver::Answered, *reply} : HandOverResult{};
        }
        // The go may not be refused by the time: once it is sent, the
        // windows may carry the command out, and the answer is awaited.
        if (!sendAll(socket.fd, kGoLine, Clock::now() + std::chrono::seconds(5))) return {HandedOver::NotTaken, {}};
        // No deadline here: only `tell` runs while the answer is awaited.
        if (readLine(socket.fd, pending, line, std::nullopt, tell) != Read::Line) return {HandedOver::Lost, {}};
        const auto reply = DecodeReply(std::string_view(line).substr(0, line.size() - 1));
        // A reply that cannot be decoded after go counts as Lost, because the command may have
        // run.
        return reply ? HandOverResult{HandedOver::Answered, *reply} : HandOverResult{HandedOver::Lost, {}};
    }
}

} // namespace qs::cli
