#include "app/CommandServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "app/InstanceGuard.h"
#include "cli/CommandLine.h"
#include "cli/HandOver.h"
#include "editor/MainWindow.h"
#include "punch/core/Punch.h"
#include "store/ProgramConstants.h"
#include "store/RecordFiles.h"
#include "store/RecordStore.h"

namespace qs {
namespace {

// Whether the process at the other end runs as this user.
bool sameUser(QLocalSocket* client) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(client->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == geteuid();
}

} // namespace

CommandServer::CommandServer(MainWindow* window) : QObject(window), window_(window), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMostClients);
    connect(server_, &QLocalServer::newConnection, this, &CommandServer::accept);
}

CommandServer::~CommandServer() { server_->close(); }

bool CommandServer::listen(const QString& socketPath) {
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

QString CommandServer::socketPath() const { return server_->fullServerName(); }

void CommandServer::accept() {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
        if (clients_ >= kMostClients || !sameUser(client)) {
            client->abort();
            client->deleteLater();
            continue;
        }
        serve(client);
    }
}

void CommandServer::serve(QLocalSocket* client) {
    ++clients_;
    client->setReadBufferSize(static_cast<qint64>(cli::kMaxRequestBytes) + 1);
    auto* deadline = new QTimer(client);
    deadline->setSingleShot(true);
    auto done = std::make_shared<bool>(false);
    const auto drop = [client] {
        client->abort();
        client->deleteLater();
    };
    connect(client, &QObject::destroyed, this, [this] { --clients_; });
    connect(deadline, &QTimer::timeout, client, drop);
    connect(client, &QLocalSocket::disconnected, client, [client, done] {
        if (!*done) client->deleteLater();
    });
    connect(client, &QLocalSocket::readyRead, client, [this, client, done, drop, deadline] {
        if (*done) return;
        if (!client->canReadLine()) {
            // The buffer holds no line: a request too long is never read on.
            if (client->bytesAvailable() > static_cast<qint64>(cli::kMaxRequestBytes)) drop();
            return;
        }
        *done = true;
        const QByteArray line = client->readLine(static_cast<qint64>(cli::kMaxRequestBytes) + 1);
        const auto arguments = cli::DecodeRequest(std::string_view(line.constData(), line.size()));
        cli::Reply reply;
        if (!arguments) {
            reply = {cli::kWrongUsage, {}, "交给正在运行的程序的命令无法读懂\n"};
        } else {
            cli::Windows windows;
            windows.punch = [this](const punch::Request& request) { return window_->punchHandedOver(request); };
            windows.findDay = [](DateTime day, bool& failed) {
                return punch::FindDay(RecordStore::Shared(), day, &failed);
            };
            reply = cli::RunHandedOver(*arguments, windows);
        }
        const std::string answer = cli::EncodeReply(reply);
        client->write(answer.data(), static_cast<qint64>(answer.size()));
        // Written out, or dropped when the client does not take it in time.
        deadline->start(kRequestTime);
        connect(client, &QLocalSocket::bytesWritten, client, [client] {
            if (client->bytesToWrite() == 0) client->disconnectFromServer();
        });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    });
    deadline->start(kRequestTime);
}

CommandServer* ServeCommands(MainWindow* window) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(ProgramDirectory(), error);
    const std::string path = HandOverSocketPath(kProgramName, error ? ProgramDirectory() : folder.string());
    if (path.empty()) return nullptr;
    auto* server = new CommandServer(window);
    if (server->listen(QString::fromStdString(path))) return server;
    delete server;
    return nullptr;
}

} // namespace qs
