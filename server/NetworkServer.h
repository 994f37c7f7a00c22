#pragma once
// The engine on real sockets: a QTcpServer whose connections feed the engine bytes and take its
// lines, a monotonic millisecond clock, a timer for the engine's due work, and password hashing on
// a thread pool so a slow hash never holds up the tables.

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

#include "server/Engine.h"
#include "server/cluster/ClusterNode.h"

class QTcpServer;
class QTcpSocket;

namespace zarn::server {

class NetworkServer final : public QObject, public OutputSink, public PasswordWork, public cluster::NodeHost {
    Q_OBJECT
public:
    NetworkServer(EngineConfig config, AccountStore& accounts, int maxConnections, QObject* parent = nullptr);
    ~NetworkServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

    /// The engine, read-only: what the web site shows of the lobby.
    const Engine& engine() const { return *engine_; }

    /// Serves as one node of a service of several, over the bus in `settings`.
    void joinCluster(const cluster::NodeSettings& settings);

    /// An administrator's command line; returns the reply.
    QString admin(const QString& command);
    /// "z 3" to everyone, then the sockets close; `done` runs when they have (or after a second).
    void shutdown(std::function<void()> done);

    // OutputSink
    void send(ConnId id, std::string_view bytes) override;
    void close(ConnId id) override;
    // PasswordWork
    std::optional<PasswordResult> submit(std::uint64_t ticket, const PasswordJob& job) override;
    // NodeHost
    Engine& engine() override { return *engine_; }
    ConnId newConnectionId() override { return nextId_++; }
    bool hasSocket(ConnId id) const override { return sockets_.contains(id); }
    void writeToSocket(ConnId id, const QByteArray& bytes) override;
    void closeSocket(ConnId id) override;
    /// After every engine call: write out, and arm the timer for its next due work.
    void settle() override;

private:
    void accept();
    void readFrom(ConnId id);
    void gone(ConnId id);
    void writeOut();
    std::int64_t now() const { return clock_.elapsed(); }

    QTcpServer* listener_;
    QElapsedTimer clock_;
    QTimer tick_;
    QHash<ConnId, QTcpSocket*> sockets_;
    QHash<ConnId, QByteArray> unsent_;
    std::vector<ConnId> dirty_;
    std::vector<ConnId> closing_;
    QSet<ConnId> stalled_;  // input waits in the socket until the engine has room
    ConnId nextId_ = 1;
    int maxConnections_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<cluster::ClusterNode> cluster_;
};

}  // namespace zarn::server
