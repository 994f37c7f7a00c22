#pragma once
// One node of a service of several: it tells the others over the bus which tables and people it
// holds, keeps what they tell of theirs, and carries sessions between nodes.
//
// A table's game runs on one node. A person whose connection is on node A and who enters a table
// on node B has the session moved to B: A stops feeding the connection's bytes to its own engine
// and publishes them, in order, on B's channel; B's engine runs the session on a connection of its
// own (a guest), and what it writes for it goes back, in order, on A's channel, to A's socket.
// Redis keeps the order of one publisher's messages to one subscriber, so lines are never
// reordered. A later move goes from the session's node to the next one, which tells the home node
// where the session now is.
//
// Every node publishes a description of itself (its tables and people) at least once a second,
// also kept under a key that expires in three seconds. A node not heard from for three seconds,
// while this node's own bus was up, is gone: its tables leave the listing, its guests here are
// disconnected (their seats kept as for any dropped connection), and people here whose session was
// there are told that the connection ended.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/ClusterPort.h"
#include "server/cluster/RedisBus.h"

namespace zarn::server {
class Engine;
}

namespace zarn::server::cluster {

/// What a node needs of the program around its engine.
class NodeHost {
public:
    virtual ~NodeHost() = default;
    virtual Engine& engine() = 0;
    /// A connection id for a guest session, never one of a socket.
    virtual ConnId newConnectionId() = 0;
    /// The socket is open on this node.
    virtual bool hasSocket(ConnId id) const = 0;
    /// Bytes for a socket of this node (a session elsewhere wrote them).
    virtual void writeToSocket(ConnId id, const QByteArray& bytes) = 0;
    /// Closes a socket of this node after what is unwritten.
    virtual void closeSocket(ConnId id) = 0;
    /// After the node called into the engine: write out and arm the timers.
    virtual void settle() = 0;
};

struct NodeSettings {
    std::string name;  // unique in the service: [A-Za-z0-9_-], up to 32
    RedisBus::Settings bus;
    int announceMs = 1000;   // the longest between two descriptions of this node
    int goneAfterMs = 3000;  // silence after which a node is taken for gone
};

class ClusterNode final : public QObject, public ClusterPort {
    Q_OBJECT
public:
    ClusterNode(NodeSettings settings, NodeHost& host, QObject* parent = nullptr);
    ~ClusterNode() override;

    void start();

    // The program's sockets and the engine's output, routed through the node.
    /// The session of this socket runs on another node: its bytes go there.
    bool carriesSocket(ConnId id) const { return carried_.count(id) != 0; }
    void socketBytes(ConnId id, const QByteArray& bytes);
    void socketGone(ConnId id);
    /// The connection is a session whose socket is on another node.
    bool isGuest(ConnId id) const { return guests_.count(id) != 0; }
    void guestOutput(ConnId id, std::string_view bytes);
    void guestClose(ConnId id);
    /// Publishes what guests were written during the last engine call, and feeds guests' input
    /// that waited for room in the engine.
    void flush();

    // ClusterPort
    bool loginsOpen() const override;
    const RemoteTable* remoteTable(const std::string& name) const override;
    std::vector<RemoteTable> remoteTables() const override;
    const RemoteUser* remoteUser(const std::string& name) const override;
    std::vector<RemoteUser> remoteUsers() const override;
    void moveSession(ConnId id, const std::string& node, const Handover& session, const std::string& line) override;
    void deliver(const std::string& node, const std::string& name, const std::string& line) override;
    void askFriend(const std::string& node, const std::string& target, const std::string& asker) override;
    void endLogin(const std::string& node, const std::string& name) override;

private:
    struct Guest {
        std::string home;
        ConnId homeId = 0;
        QByteArray output;  // written during this engine call, published at flush
        QByteArray input;   // received, waiting for room in the engine
        bool closing = false;
    };
    struct Peer {
        std::uint64_t incarnation = 0;
        std::int64_t heardAt = 0;
        std::vector<RemoteTable> tables;
        std::vector<RemoteUser> users;
    };
    /// A session moved on from here: stray input for it follows it.
    struct Forward {
        std::string node;
        std::int64_t until = 0;
    };

    void received(const QByteArray& channel, const QByteArray& payload);
    void fromPeer(const std::string& kind, const std::vector<std::string>& words, const QByteArray& body);
    void described(const std::vector<std::string>& words, const QByteArray& body);
    void announce(bool force);
    void checkPeers();
    void peerGone(const std::string& node);
    void reindex();
    bool send(const std::string& node, const std::string& header, const QByteArray& body = {});
    void adopt(const std::vector<std::string>& words, const QByteArray& body);
    void feed(ConnId id);
    /// A message for `name`, who is not here: on to where the session went, when this node moved
    /// it lately (a few hops at most). True when it was passed on.
    bool passOn(const std::string& name, const std::vector<std::string>& words, const QByteArray& body);
    Guest* guestOf(const std::string& home, ConnId homeId, ConnId* id = nullptr);
    std::int64_t now() const { return clock_.elapsed(); }

    NodeSettings settings_;
    NodeHost& host_;
    std::unique_ptr<RedisBus> bus_;
    QElapsedTimer clock_;
    QTimer beat_;
    std::uint64_t incarnation_;
    std::int64_t upSince_ = -1;
    std::int64_t lastAnnounced_ = -1'000'000;
    QByteArray lastDescription_;

    std::map<std::string, Peer> peers_;
    std::unordered_map<std::string, RemoteTable> tableIndex_;
    std::unordered_map<std::string, RemoteUser> userIndex_;

    std::unordered_map<ConnId, std::string> carried_;       // socket here -> node running its session
    std::unordered_map<ConnId, Guest> guests_;              // guest connection -> its home socket
    std::map<std::pair<std::string, ConnId>, ConnId> guestByHome_;
    std::map<std::pair<std::string, ConnId>, Forward> forwards_;
    /// People whose session moved on from here, for messages sent by nodes that have not heard yet.
    std::map<std::string, Forward> movedAway_;
    std::vector<ConnId> dirty_;
};

}  // namespace zarn::server::cluster
