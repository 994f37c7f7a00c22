#pragma once
// The people's connections: the bytes of each cut into lines (with the line and unread-input caps),
// the command and chat buckets, and what goes out to each. A direct answer (to a, l, g, h, c) goes
// out alone at once; for a quiet time after it, lines pushed to that connection are held back so
// they cannot share the client's read of the answer, and are written when the quiet time ends or
// the client's next command shows it has read the answer (flushHeld).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/LineFramer.h"
#include "server/EngineContext.h"
#include "server/SeatPlayer.h"

namespace zarn::server {

class Connections;

struct Connection {
    Connection(ConnId connectionId, Connections& connections)
        : id(connectionId), player(connectionId, connections) {}

    const ConnId id;
    enum class Stage { Greeting, Verifying, In } stage = Stage::Greeting;
    bool closing = false;
    std::string address;
    net::LineFramer framer;
    std::size_t unread = 0;  // bytes in the framer not yet taken out as lines
    std::int64_t quietUntil = 0;
    std::vector<std::string> held;
    std::vector<std::string> waiting;  // lines that came while the password was checked
    std::uint64_t ticket = 0;
    bool creating = false;
    int failedLogins = 0;
    double commandTokens = 0;
    double chatTokens = 0;
    std::int64_t lastRefill = 0;
    /// The person on this connection, as tables see them.
    PersonPlayer player;
};

class Connections {
public:
    Connections(EngineContext& context, OutputSink& sink) : context_(context), sink_(sink) {}

    /// A new connection, or nullptr when the id is in use (or still being forgotten).
    Connection* open(ConnId id, std::string_view address);
    /// An open connection; nullptr when gone or closing.
    Connection* find(ConnId id);
    const Connection* find(ConnId id) const;

    /// A pushed line: written at once, or held during the quiet time after a direct answer.
    void push(ConnId id, const std::string& line);
    /// A direct answer: written at once and alone; the quiet time starts.
    void answer(Connection& c, const std::string& line);
    /// Writes the held lines now, and ends the quiet time.
    void flushHeld(Connection& c);

    /// Takes one command from the connection's bucket; false when it is empty (the client is far
    /// faster than any person).
    bool allowCommand(Connection& c);
    /// Takes one chat message from the chat bucket (refilled by allowCommand); false when empty.
    bool allowChat(Connection& c);

    /// How many more received bytes the connection may hold unprocessed.
    std::size_t inputRoom(ConnId id) const;
    /// Appends received bytes to the connection's framer.
    void append(Connection& c, std::string_view bytes);
    /// The next complete line, or nothing. `tooLong` is set when an unterminated tail is over the cap.
    std::optional<std::string> nextLine(Connection& c, bool& tooLong);

    /// The connection ends: it is no longer found, the socket closes when `closeSocket`, and it is
    /// forgotten at forgetClosed, when no handler can still hold it.
    void close(Connection& c, bool closeSocket);
    void forgetClosed();

    /// Every connection, closing ones included until forgotten.
    std::size_t size() const { return connections_.size(); }
    /// The open connections' ids.
    std::vector<ConnId> openIds() const;

private:
    void scheduleFlush(Connection& c);

    EngineContext& context_;
    OutputSink& sink_;
    std::unordered_map<ConnId, std::unique_ptr<Connection>> connections_;
    std::vector<ConnId> closed_;
};

}  // namespace zarn::server
