#pragma once
// The windows' end of a command handed over from the command line
// (cli/HandOver.h): a local server on the socket named after the program
// folder, in the user's private runtime directory. It takes a connection
// only from a process of this user, reads one bounded request line within a
// few seconds, says it is ready, and once the client says go (so it still
// waits for the answer) performs `punch` or `status` through the main
// window, on the shared record cursor, and answers with what the command
// line prints. A client that goes before its go is never served.
// Nothing a client does (garbage, too much, too slow, gone) blocks the
// windows: every read and write is asynchronous, and a connection that does
// not finish in time is dropped.
#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace qs {

class MainWindow;

class CommandServer : public QObject {
    Q_OBJECT

public:
    // How long a client has to send its request, and its go.
    static constexpr std::chrono::milliseconds kRequestTime{5000};
    // How many clients are served at once; more are told that the windows
    // are busy, and ask again.
    static constexpr int kMostClients = 4;

    // Serves for `window`, and is its child: it goes when the window goes.
    explicit CommandServer(MainWindow* window);
    ~CommandServer() override;

    // Listens on `socketPath` (a stale socket of an instance that died is
    // replaced: whoever holds the folder's guard owns the name). False when
    // it cannot.
    bool listen(const QString& socketPath);
    QString socketPath() const;

private:
    void accept();
    void serve(QLocalSocket* client);

    MainWindow* window_;
    QLocalServer* server_;
    int clients_ = 0;
};

// Starts the server for `window` on the program folder's socket; null when
// there is no fit place for it (the command line then refuses as before).
CommandServer* ServeCommands(MainWindow* window);

} // namespace qs
