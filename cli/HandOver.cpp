#include "cli/HandOver.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

std::string lineOf(const QJsonObject& object) {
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
    if (line.size() > kMaxRequestBytes) return std::nullopt;
    const auto object = objectOf(line);
    if (!object || !object->value("arguments").isArray()) return std::nullopt;
    const QJsonArray list = object->value("arguments").toArray();
    if (list.size() > kMaxArguments) return std::nullopt;
    std::vector<std::string> arguments;
    for (const QJsonValue& value : list) {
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
    const int value = code.toInt(-1);
    if (value != kSucceeded && value != kFailed && value != kWrongUsage) return std::nullopt;
    return Reply{value, out.toString().toStdString(), err.toString().toStdString()};
}

std::optional<Reply> HandOver(const std::string& socketPath, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0 || connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    // Only a program of this user may answer for it.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(socket.fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) return std::nullopt;

    const std::string request = EncodeRequest(arguments);
    for (std::size_t sent = 0; sent < request.size();) {
        if (!await(socket.fd, POLLOUT, deadline)) return std::nullopt;
        const ssize_t wrote = send(socket.fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return std::nullopt;
        sent += static_cast<std::size_t>(wrote);
    }
    std::string reply;
    char buffer[4096];
    while (reply.find('\n') == std::string::npos) {
        if (reply.size() > kMaxReplyBytes || !await(socket.fd, POLLIN, deadline)) return std::nullopt;
        const ssize_t got = recv(socket.fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    return DecodeReply(std::string_view(reply).substr(0, reply.find('\n')));
}

} // namespace qs::cli
