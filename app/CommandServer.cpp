#include "app/CommandServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "app/Extras.h"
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
        if (!sameUser(client)) {
            client->abort();
            client->deleteLater();
            continue;
        }
        if (clients_ >= kMostClients) {
            // Told plainly, so that it asks again in a moment.
            client->write(cli::kBusyLine);
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            client->disconnectFromServer();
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
    // What the client sent, once it was read; and whether it is answered.
    auto arguments = std::make_shared<std::optional<std::vector<std::string>>>();
    auto answered = std::make_shared<bool>(false);
    const auto drop = [client] {
        client->abort();
        client->deleteLater();
    };
    connect(client, &QObject::destroyed, this, [this] { --clients_; });
    connect(deadline, &QTimer::timeout, client, drop);
    // A client that goes before it said go has given the command up: it is
    // never carried out.
    connect(client, &QLocalSocket::disconnected, client, [client, answered] {
        if (!*answered) client->deleteLater();
    });
    const auto answer = [client, answered, deadline](const cli::Reply& reply) {
        *answered = true;
        const std::string line = cli::EncodeReply(reply);
        client->write(line.data(), static_cast<qint64>(line.size()));
        // A client that went while its command ran (it was killed) is let go.
        if (client->state() != QLocalSocket::ConnectedState) {
            client->deleteLater();
            return;
        }
        // Written out, or dropped when the client does not take it in time.
        deadline->start(kRequestTime);
        connect(client, &QLocalSocket::bytesWritten, client, [client] {
            if (client->bytesToWrite() == 0) client->disconnectFromServer();
        });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    };
    connect(client, &QLocalSocket::readyRead, client, [this, client, arguments, answered, drop, deadline, answer] {
        while (!*answered && client->state() == QLocalSocket::ConnectedState) {
            if (!client->canReadLine()) {
                // The buffer holds no line: a line too long is never read on.
                if (client->bytesAvailable() > static_cast<qint64>(cli::kMaxRequestBytes)) drop();
                return;
            }
            const QByteArray line = client->readLine(static_cast<qint64>(cli::kMaxRequestBytes) + 1);
            if (!*arguments) {
                *arguments = cli::DecodeRequest(std::string_view(line.constData(), line.size()));
                if (!*arguments) {
                    answer({cli::kWrongUsage, {}, "交给正在运行的程序的命令无法读懂\n"});
                    return;
                }
                // Nothing is done before the client says it still waits.
                client->write(cli::kReadyLine);
                deadline->start(kRequestTime);
                continue;
            }
            if (line != cli::kGoLine) {
                drop();
                return;
            }
            // Said go: carried out and answered, however long it takes (the
            // window may ask or wait), and whatever the client does meanwhile.
            deadline->stop();
            *answered = true;
            cli::Windows windows;
            windows.punch = [this](const punch::Request& request) { return window_->punchHandedOver(request); };
            windows.findDay = [this](DateTime day, bool& failed, std::string& refused) {
                // Disconnected windows leave no work log current: say so, as
                // a punch is told, not the store's failure to find one.
                if (!window_->isConnected()) {
                    refused = punch::kWindowsNotOpen;
                    return std::optional<reports::WorkDay>();
                }
                return punch::FindDay(RecordStore::Shared(), day, &failed);
            };
            QString error;
            const Extras* extras = LoadExtras(error);
            answer(extras ? extras->runHandedOver(**arguments, windows)
                          : cli::Reply{cli::kFailed, {}, error.toStdString() + "\n"});
        }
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
