#pragma once
// What the engine needs of the other nodes when several server processes serve one service: the
// tables and people they hold (as last heard from them), and a way to hand a person's session over
// to the node whose table the person enters, to reach a person online there, and to end a login
// there. It says nothing of how the nodes talk (server/cluster/ has the Redis side). A single
// server uses the default, which knows no other node: the engine then behaves as it always has.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/EngineConfig.h"

namespace zarn::server {

/// A person's session as it moves to another node: what the connection knew of the person.
struct Handover {
    std::string name;
    int rating = 1500;
    bool gold = false;
    int character = 21;
    std::array<std::uint8_t, 4> token{};
    /// People who asked to be this person's friend and wait for an answer.
    std::vector<std::string> askers;
};

/// A table another node hosts, as that node last described it.
struct RemoteTable {
    std::string name;
    std::string node;
    bool paired = false;
    bool password = false;
    bool goldOnly = false;
    int minimumPoints = 0;
    int seated = 0;
    std::size_t users = 0;
    bool playing = false;
};

/// A person whose session is on another node.
struct RemoteUser {
    std::string name;
    std::string node;
    int rating = 1500;
    std::string table;  // empty in the lobby
};

class ClusterPort {
public:
    virtual ~ClusterPort() = default;

    /// False while the node cannot reach the rest of the service: logins are refused then.
    virtual bool loginsOpen() const { return true; }
    /// A table hosted elsewhere, or nullptr.
    virtual const RemoteTable* remoteTable(const std::string&) const { return nullptr; }
    /// Every table hosted elsewhere.
    virtual std::vector<RemoteTable> remoteTables() const { return {}; }
    /// A person online elsewhere, or nullptr.
    virtual const RemoteUser* remoteUser(const std::string&) const { return nullptr; }
    /// Every person online elsewhere.
    virtual std::vector<RemoteUser> remoteUsers() const { return {}; }

    /// The session of connection `id` has left this engine for `node`, which handles `line` (the
    /// command that made it move) as the session's first command there.
    virtual void moveSession(ConnId, const std::string& /*node*/, const Handover&, const std::string& /*line*/) {}
    /// A line for `name`, whose session is on `node`.
    virtual void deliver(const std::string& /*node*/, const std::string& /*name*/, const std::string& /*line*/) {}
    /// `asker` asks `target`, whose session is on `node`, to be friends.
    virtual void askFriend(const std::string& /*node*/, const std::string& /*target*/,
                           const std::string& /*asker*/) {}
    /// The account `name` logged in here: its session on `node` ends.
    virtual void endLogin(const std::string& /*node*/, const std::string& /*name*/) {}

    /// The default: no other node.
    static ClusterPort& alone() {
        static ClusterPort none;
        return none;
    }
};

}  // namespace zarn::server
