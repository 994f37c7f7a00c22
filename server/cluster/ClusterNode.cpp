/*
 * Joins this server's engine to other nodes over a Redis bus, so that a person's socket can stay
 * on one node while their session runs on another. Nodes publish their tables and users on a
 * shared channel, and the indexes built from these answer lookups by name. A session moves with an
 * adopt message; after that its home node relays the socket's input to it and gets the output
 * back. Forwarding entries catch messages that were under way during a move. A peer that stays
 * silent too long is dropped, and the sessions that depended on it end.
 */
#include "server/cluster/ClusterNode.h"

#include <QRandomGenerator>
#include <QtDebug>

#include <algorithm>
#include <charconv>

#include "net/Protocol.h"
#include "net/WireFields.h"
#include "server/Engine.h"

namespace zarn::server::cluster {

namespace {

// Changes are published and silent peers looked for once per beat. loginsOpen waits one beat
// longer than the announce period, because a description can go out that much late.
constexpr int kBeatMs = 200;
// How long input for a guest that has moved on is still sent after it.
constexpr std::int64_t kForwardMs = 60'000;
// How long messages addressed to a person by name still follow them to the node they moved to.
constexpr std::int64_t kMovedAwayMs = 5'000;
constexpr int kRetryFeedMs = 10;

const QByteArray kDescriptions = "zarn:nodes";

// A node listens on the channel of its own name, which lets send reach a single node.
QByteArray channelOf(const std::string& node) {
    return QByteArray("zarn:node:") + QByteArray::fromStdString(node);
}

// The words of a header or a row, as strings: they outlive the message they come from.
std::vector<std::string> words(std::string_view text) {
    const std::vector<std::string_view> fields = net::fields::splitBlanks(text);
    return {fields.begin(), fields.end()};
}

/// The values of an index, for the engine's listings.
template <typename Index>
std::vector<typename Index::mapped_type> valuesOf(const Index& index) {
    std::vector<typename Index::mapped_type> values;
    values.reserve(index.size());
    for (const auto& [name, value] : index) {
        values.push_back(value);
    }
    return values;
}

// Succeeds only when the whole text is a number. An empty text fails, and so does "12x", although
// value already holds 12 by then, so callers must not use value after a false.
template <typename Number>
bool number(const std::string& text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Connects the bus and the beat but starts neither; start() does that. The incarnation is drawn at
// random for each run, so the others can tell a restarted node from the one they knew, and the
// lowest bit is set so that it is never zero.
ClusterNode::ClusterNode(NodeSettings settings, NodeHost& host, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      host_(host),
      incarnation_(QRandomGenerator::system()->generate64() | 1) {
    clock_.start();
    bus_ = std::make_unique<RedisBus>(settings_.bus, QList<QByteArray>{channelOf(settings_.name), kDescriptions},
                                      this);
    connect(bus_.get(), &RedisBus::message, this, &ClusterNode::received);
    connect(bus_.get(), &RedisBus::upChanged, this, [this](bool up) {
        if (up) {
            // Everyone gets a fresh grace period: while this node was cut off it heard nobody.
            upSince_ = now();
            for (auto& [name, peer] : peers_) {
                peer.heardAt = now();
            }
            // Forced, because the tables and people may be unchanged while the others have missed
            // earlier descriptions or dropped this node.
            announce(true);
        } else {
            // The -1 closes logins and keeps checkPeers from counting silence until the bus is up
            // again.
            upSince_ = -1;
        }
    });
    beat_.setInterval(kBeatMs);
    connect(&beat_, &QTimer::timeout, this, [this] {
        announce(false);
        checkPeers();
    });
}

ClusterNode::~ClusterNode() = default;

void ClusterNode::start() {
    bus_->start();
    beat_.start();
}

// ---------------------------------------------------------------------------------------------
// What the other nodes hold
// ---------------------------------------------------------------------------------------------

bool ClusterNode::loginsOpen() const {
    // Up, and long enough to have heard every other node describe itself: a login must see the
    // account's session elsewhere, and a new table the names taken elsewhere.
    return bus_->isUp() && upSince_ >= 0 && now() - upSince_ >= settings_.announceMs + kBeatMs;
}

// The pointer leads into the index, which reindex empties and refills, so it must not be kept
// beyond the next description or lost peer.
const RemoteTable* ClusterNode::remoteTable(const std::string& name) const {
    const auto it = tableIndex_.find(name);
    return it == tableIndex_.end() ? nullptr : &it->second;
}

std::vector<RemoteTable> ClusterNode::remoteTables() const {
    return valuesOf(tableIndex_);
}

const RemoteUser* ClusterNode::remoteUser(const std::string& name) const {
    const auto it = userIndex_.find(name);
    return it == userIndex_.end() ? nullptr : &it->second;
}

std::vector<RemoteUser> ClusterNode::remoteUsers() const {
    return valuesOf(userIndex_);
}

// This node's tables and people, published when they change (checked every beat) and at least
// once per announce period, and kept under a key that expires when the node stops refreshing it.
void ClusterNode::announce(bool force) {
    if (!bus_->isUp()) {
        return;
    }
    const Engine& engine = host_.engine();
    QByteArray body;
    // A table row has nine words and a user row four. described() checks these counts, so a new
    // field has to be added at both ends.
    for (const TableSummary& t : engine.tableSummaries()) {
        body += "t " + QByteArray::fromStdString(t.name) + ' ' + (t.paired ? '1' : '0') + ' ' +
                (t.password ? '1' : '0') + ' ' + (t.goldOnly ? '1' : '0') + ' ' +
                QByteArray::number(t.minimumPoints) + ' ' + QByteArray::number(t.seated) + ' ' +
                QByteArray::number(static_cast<qulonglong>(t.users)) + ' ' + (t.playing ? '1' : '0') + '\n';
    }
    for (const OnlineUser& u : engine.onlineUsers()) {
        // The "-" stands for no table and keeps the row at four words; described() turns it back
        // into an empty name.
        body += "u " + QByteArray::fromStdString(u.name) + ' ' + QByteArray::number(u.rating) + ' ' +
                (u.table.empty() ? QByteArray("-") : QByteArray::fromStdString(u.table)) + '\n';
    }
    // Only the rows are compared. An unchanged body still goes out once announceMs has passed,
    // which renews heardAt at the others and the expiring key.
    if (!force && body == lastDescription_ && now() - lastAnnounced_ < settings_.announceMs) {
        return;
    }
    const QByteArray description = "describe " + QByteArray::fromStdString(settings_.name) + ' ' +
                                   QByteArray::number(static_cast<qulonglong>(incarnation_)) + '\n' + body;
    bus_->publish(kDescriptions, description);
    bus_->setExpiring("zarn:directory:" + QByteArray::fromStdString(settings_.name), description,
                      settings_.goneAfterMs);
    lastDescription_ = body;
    lastAnnounced_ = now();
}

// Replaces what is known of the sending node with the rows of this message. A row with the wrong
// number of words or a bad number is skipped and the others still count. A node listens on the
// channel it publishes to, so a description under its own name is ignored.
void ClusterNode::described(const std::vector<std::string>& header, const QByteArray& body) {
    std::uint64_t incarnation = 0;
    if (header.size() != 3 || !number(header[2], incarnation) || header[1] == settings_.name) {
        return;
    }
    const std::string& node = header[1];
    if (const auto it = peers_.find(node); it != peers_.end() && it->second.incarnation != incarnation) {
        peerGone(node);  // restarted: what it held before is gone
    }
    // Creates the entry when the node is new or was dropped just above as restarted.
    Peer& peer = peers_[node];
    peer.incarnation = incarnation;
    peer.heardAt = now();
    // A description is a full list and not a change: a table or person that is not in it is no
    // longer there.
    peer.tables.clear();
    peer.users.clear();
    for (const QByteArray& row : body.split('\n')) {
        const std::vector<std::string> w = words(row.toStdString());
        if (w.size() == 9 && w[0] == "t") {
            RemoteTable t;
            t.name = w[1];
            t.node = node;
            t.paired = w[2] == "1";
            t.password = w[3] == "1";
            t.goldOnly = w[4] == "1";
            t.playing = w[8] == "1";
            if (number(w[5], t.minimumPoints) && number(w[6], t.seated) && number(w[7], t.users)) {
                peer.tables.push_back(std::move(t));
            }
        } else if (w.size() == 4 && w[0] == "u") {
            RemoteUser u;
            u.name = w[1];
            u.node = node;
            u.table = w[3] == "-" ? std::string() : w[3];
            if (number(w[2], u.rating)) {
                peer.users.push_back(std::move(u));
            }
        }
    }
    reindex();
}

// Rebuilds both indexes from peers_. It has to run after the lists in peers_ change or a peer is
// erased, or lookups go on giving the old answer.
void ClusterNode::reindex() {
    tableIndex_.clear();
    userIndex_.clear();
    // A name two nodes claim (a session that has just moved) goes to the one heard from last.
    std::vector<const Peer*> order;
    for (const auto& [name, peer] : peers_) {
        order.push_back(&peer);
    }
    // Sorted from oldest to newest, so the last write wins: if one node was heard at 100 and
    // another at 300 and both list the same name, the second is written later and stays.
    std::sort(order.begin(), order.end(), [](const Peer* a, const Peer* b) { return a->heardAt < b->heardAt; });
    for (const Peer* peer : order) {
        for (const RemoteTable& t : peer->tables) {
            tableIndex_[t.name] = t;
        }
        for (const RemoteUser& u : peer->users) {
            userIndex_[u.name] = u;
        }
    }
}

void ClusterNode::checkPeers() {
    if (upSince_ < 0) {
        return;  // cut off: silence says nothing about the others
    }
    // Names are collected first because peerGone erases from peers_, which this loop is walking.
    // They are copies, so they outlive the erased entries.
    std::vector<std::string> gone;
    for (const auto& [name, peer] : peers_) {
        if (now() - peer.heardAt > settings_.goneAfterMs) {
            gone.push_back(name);
        }
    }
    for (const std::string& name : gone) {
        qWarning("zarn-okey-server: node %s is gone", name.c_str());
        peerGone(name);
    }
}

// Forgets a node and ends what depended on it in both directions: people whose socket is here and
// session there, and guests whose session is here and socket there. The name passed in must not be
// the key inside peers_, since the first step erases that entry.
void ClusterNode::peerGone(const std::string& node) {
    peers_.erase(node);
    reindex();
    Engine& engine = host_.engine();
    // People here whose game was there: their client learns that the connection ended.
    std::vector<ConnId> ended;
    for (const auto& [id, where] : carried_) {
        if (where == node) {
            ended.push_back(id);
        }
    }
    for (ConnId id : ended) {
        // Erased before the socket closes, so a socketGone that follows finds nothing to report to
        // the lost node.
        carried_.erase(id);
        host_.writeToSocket(id, QByteArray::fromStdString(net::serverline::connectionEnded(net::EndKind::System)) + '\n');
        host_.closeSocket(id);
    }
    // Guests whose socket was there: gone as a dropped connection is.
    std::vector<ConnId> orphans;
    for (const auto& [id, guest] : guests_) {
        if (guest.home == node) {
            orphans.push_back(id);
        }
    }
    for (ConnId id : orphans) {
        // The guest is removed from both maps before the engine hears of it. Output written for
        // this id during the disconnect is then ignored by guestOutput, as there is no socket to
        // take it.
        guestByHome_.erase({guests_[id].home, guests_[id].homeId});
        guests_.erase(id);
        engine.disconnect(id);
    }
    for (auto it = forwards_.begin(); it != forwards_.end();) {
        // Two kinds of route go: those that lead to the lost node, and those for sockets that were
        // on it, whose home is the first part of the key.
        it = it->second.node == node || it->first.first == node ? forwards_.erase(it) : std::next(it);
    }
    host_.settle();
}

// ---------------------------------------------------------------------------------------------
// Messages between nodes
// ---------------------------------------------------------------------------------------------

bool ClusterNode::send(const std::string& node, const std::string& header, const QByteArray& body) {
    // A message is a header line, a newline and then the body as raw bytes. received() splits at
    // the first newline only, so the body may contain more of them, but the header may not.
    return bus_->publish(channelOf(node), QByteArray::fromStdString(header) + '\n' + body);
}

void ClusterNode::received(const QByteArray& channel, const QByteArray& payload) {
    const qsizetype newline = payload.indexOf('\n');
    if (newline < 0) {
        return;
    }
    const std::vector<std::string> header = words(payload.left(newline).toStdString());
    const QByteArray body = payload.mid(newline + 1);
    if (channel == kDescriptions) {
        if (header[0] == "describe") {
            described(header, body);
        }
        // Anything else on the shared channel stops here; session messages are taken only from the
        // node's own channel.
        return;
    }
    fromPeer(header[0], header, body);
}

// Finds a guest by the pair that messages carry, its home node and the socket's id there, and
// gives the local connection id through id if the caller wants it. guestByHome_ and guests_
// describe the same guests and have to be changed together.
ClusterNode::Guest* ClusterNode::guestOf(const std::string& home, ConnId homeId, ConnId* id) {
    const auto it = guestByHome_.find({home, homeId});
    if (it == guestByHome_.end()) {
        return nullptr;
    }
    if (id != nullptr) {
        *id = it->second;
    }
    const auto guest = guests_.find(it->second);
    return guest == guests_.end() ? nullptr : &guest->second;
}

// Acts on a message sent to this node. The kinds "in" and "gone" are meant for the node that runs
// the session, "out", "close" and "moved" for the node that holds the socket; the rest bring a
// session here or look for a person by name. A message with the wrong number of words is dropped
// without an answer.
void ClusterNode::fromPeer(const std::string& kind, const std::vector<std::string>& w, const QByteArray& body) {
    Engine& engine = host_.engine();
    ConnId homeId = 0;
    if (kind == "in" || kind == "gone") {
        // A session's input (or its socket's end), from its home node.
        if (w.size() != 3 || !number(w[2], homeId)) {
            return;
        }
        const std::string& home = w[1];
        ConnId id = 0;
        // Three cases in order: the session is a guest here, it is back home on this node, or it
        // has moved on and left a route. Input that fits none of them is dropped.
        if (Guest* guest = guestOf(home, homeId, &id)) {
            if (kind == "in") {
                // Added to the buffer rather than handed straight to the engine, since earlier
                // bytes may still be waiting there and have to be read first.
                guest->input += body;
                feed(id);
            } else {
                guestByHome_.erase({home, homeId});
                guests_.erase(id);
                engine.disconnect(id);
                host_.settle();
            }
        } else if (home == settings_.name && host_.hasSocket(homeId) && !carriesSocket(homeId)) {
            // The session came back home while this was on its way through the old node.
            if (kind == "in") {
                engine.receiveBytes(homeId, std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
                host_.settle();
            }
        } else if (const auto f = forwards_.find({home, homeId}); f != forwards_.end()) {
            // The home and the socket id are passed on unchanged, because the next node knows the
            // guest by the same pair.
            send(f->second.node, kind + ' ' + home + ' ' + w[2], body);
        }
    } else if (kind == "out" || kind == "close" || kind == "moved") {
        // For a socket here whose session is elsewhere.
        if (w.size() < 2 || !number(w[1], homeId) || !carriesSocket(homeId)) {
            // A socket that is not carried has closed, or its session runs here again; late output
            // from the old node must not reach it.
            return;
        }
        if (kind == "out") {
            host_.writeToSocket(homeId, body);
        } else if (kind == "close") {
            // Erased first, so that closing the socket does not send "gone" to a node that has
            // already let the session go.
            carried_.erase(homeId);
            host_.closeSocket(homeId);
        } else if (w.size() == 3) {
            // The session has moved once more: input from this socket goes to the new node from
            // now on.
            carried_[homeId] = w[2];
        }
    } else if (kind == "adopt") {
        adopt(w, body);
    } else if ((kind == "deliver" || kind == "endlogin") && (w.size() == 2 || w.size() == 3)) {
        // When passOn returns true the message has been sent on or dropped, and the engine must
        // not act on it. The optional last word of the header is the hop count.
        if (!passOn(w[1], w, body)) {
            kind == "deliver" ? engine.deliverTo(w[1], body.toStdString()) : engine.endLogin(w[1]);
            host_.settle();
        }
    } else if (kind == "friend" && (w.size() == 3 || w.size() == 4)) {
        if (!passOn(w[1], w, body)) {
            engine.friendAsked(w[1], w[2]);
            host_.settle();
        }
    }
}

// The sender's picture of where people are can be a fifth of a second old: a message for someone
// whose session this node has just moved on goes after the session. The hop count ("+N" at the
// end of the header) keeps a message from going round.
bool ClusterNode::passOn(const std::string& name, const std::vector<std::string>& w, const QByteArray& body) {
    // Being online here comes first: a person who left and came back within kMovedAwayMs still has
    // an entry in movedAway_, which would send the message away again.
    if (host_.engine().isOnline(name)) {
        return false;
    }
    const auto it = movedAway_.find(name);
    if (it == movedAway_.end() || it->second.until < now()) {
        return false;
    }
    int hops = 0;
    std::vector<std::string> header = w;
    // A first send carries no count: "deliver x" is read as 0 hops and leaves as "deliver x +1". A
    // message that arrives with "+3" goes no further, so one digit is enough.
    if (header.back().size() == 2 && header.back()[0] == '+') {
        hops = header.back()[1] - '0';
        header.pop_back();
    }
    if (hops >= 3) {
        return true;  // dropped: it has gone round long enough
    }
    std::string line;
    for (const std::string& word : header) {
        line += word + ' ';
    }
    send(it->second.node, line + '+' + std::to_string(hops + 1), body);
    return true;
}

// A session arrives: "adopt home homeId", then "name rating gold character token askers" and the
// command that made it move.
void ClusterNode::adopt(const std::vector<std::string>& w, const QByteArray& body) {
    ConnId homeId = 0;
    const qsizetype newline = body.indexOf('\n');
    if (w.size() != 3 || !number(w[2], homeId) || newline < 0) {
        return;
    }
    const std::string& home = w[1];
    const std::vector<std::string> s = words(body.left(newline).toStdString());
    Handover session;
    const std::optional<std::array<std::uint8_t, 4>> token = s.size() == 6 ? net::fields::readHexBytes(s[4]) : std::nullopt;
    // A bad field refuses the whole session before any map or the engine has been touched.
    if (!token || !number(s[1], session.rating) || !number(s[3], session.character)) {
        return;
    }
    session.token = *token;
    session.name = s[0];
    session.gold = s[2] == "1";
    // moveSession writes "-" when nobody has asked and joins the names with commas otherwise, so
    // the line has six words either way.
    if (s[5] != "-") {
        for (const QByteArray& asker : QByteArray::fromStdString(s[5]).split(',')) {
            session.askers.push_back(asker.toStdString());
        }
    }
    const std::string line = body.mid(newline + 1).toStdString();
    Engine& engine = host_.engine();
    if (home == settings_.name) {
        // Back home: the socket's bytes go to this engine again.
        if (!host_.hasSocket(homeId) || carried_.erase(homeId) == 0) {
            return;  // the person left meanwhile
        }
        // carried_ has already let go of the socket, so late output from the old node is ignored
        // by the time the engine takes over.
        engine.adopt(homeId, session, line);
        host_.settle();
        announce(false);  // the others learn at once where the person is now
        return;
    }
    // The guest gets an id of this node, because homeId is a number of its home and could be in
    // use here for someone else.
    const ConnId id = host_.newConnectionId();
    // Entered in both maps before engine.adopt, so that lines the engine writes during the call
    // find the guest.
    guests_[id] = Guest{home, homeId, {}, {}, false};
    guestByHome_[{home, homeId}] = id;
    // The session may have been here before and moved on; now that it is back, the old route must
    // not stay.
    forwards_.erase({home, homeId});
    // The home node learns where the session is before it gets the first line written here.
    send(home, "moved " + std::to_string(homeId) + ' ' + settings_.name);
    if (!engine.adopt(id, session, line)) {
        // The engine refused the session: the guest is removed again and its home is told to close
        // the socket.
        guestByHome_.erase({home, homeId});
        guests_.erase(id);
        send(home, "close " + std::to_string(homeId));
    }
    host_.settle();
    announce(false);  // the others learn at once where the person is now
}

// Offers a guest's waiting input to the engine and keeps what was not taken. With 10 bytes waiting
// and 6 taken, the last 4 stay at the front of the buffer and are offered again after
// kRetryFeedMs, or sooner if more input arrives.
void ClusterNode::feed(ConnId id) {
    const auto it = guests_.find(id);
    if (it == guests_.end() || it->second.input.isEmpty()) {
        return;
    }
    Engine& engine = host_.engine();
    QByteArray& input = it->second.input;
    const std::size_t taken =
        engine.receiveBytes(id, std::string_view(input.constData(), static_cast<std::size_t>(input.size())));
    // Looked up again because a command in the input can make the session move, and moveSession
    // erases the guest; it and input would then point at nothing.
    if (const auto again = guests_.find(id); again != guests_.end()) {
        again->second.input.remove(0, static_cast<qsizetype>(taken));
        if (!again->second.input.isEmpty()) {
            // The timer keeps the id and not the guest, so if the guest has gone by then, feed
            // simply returns.
            QTimer::singleShot(kRetryFeedMs, this, [this, id] { feed(id); });
        }
    }
    host_.settle();
}

// Hands a session to another node along with the command that made it move, which the engine there
// is given on arrival. The session belongs either to a guest, whose socket is on a third node or
// on the target itself, or to a socket of this node.
void ClusterNode::moveSession(ConnId id, const std::string& node, const Handover& session, const std::string& line) {
    // This entry is found by the person's name and serves passOn; the route in forwards_ is found
    // by socket and serves late input.
    movedAway_[session.name] = Forward{node, now() + kMovedAwayMs};
    std::string askers;
    for (const std::string& asker : session.askers) {
        askers += (askers.empty() ? "" : ",") + asker;
    }
    QByteArray body = QByteArray::fromStdString(session.name + ' ' + std::to_string(session.rating) + ' ' +
                                                (session.gold ? '1' : '0') + ' ' + std::to_string(session.character) +
                                                ' ' + net::fields::hexBytes(session.token) + ' ' + (askers.empty() ? "-" : askers)) +
                      '\n' + QByteArray::fromStdString(line);
    if (const auto guest = guests_.find(id); guest != guests_.end()) {
        // A guest moves on: what it was written here reaches its home before anything from the
        // next node, and input still on its way here follows it.
        const std::string home = guest->second.home;
        // Copied, like home, because the guest is erased before the route and the message are
        // made.
        const ConnId homeId = guest->second.homeId;
        if (!guest->second.output.isEmpty()) {
            send(home, "out " + std::to_string(homeId), guest->second.output);
        }
        guestByHome_.erase({home, homeId});
        guests_.erase(guest);
        forwards_[{home, homeId}] = Forward{node, now() + kForwardMs};
        // The message names the guest's own home and not this node, so output takes a single step
        // to the socket however often the session has moved.
        send(node, "adopt " + home + ' ' + std::to_string(homeId), body);
        return;
    }
    // From here on socketBytes sends this socket's input to the other node.
    carried_[id] = node;
    send(node, "adopt " + settings_.name + ' ' + std::to_string(id), body);
}

// The line travels as the body, so blanks in it are not taken for header words.
void ClusterNode::deliver(const std::string& node, const std::string& name, const std::string& line) {
    send(node, "deliver " + name, QByteArray::fromStdString(line));
}

// The target comes before the asker because passOn is given the word after the kind as the person
// to look for.
void ClusterNode::askFriend(const std::string& node, const std::string& target, const std::string& asker) {
    send(node, "friend " + target + ' ' + asker);
}

void ClusterNode::endLogin(const std::string& node, const std::string& name) {
    send(node, "endlogin " + name);
}

// ---------------------------------------------------------------------------------------------
// Sockets and guests
// ---------------------------------------------------------------------------------------------

void ClusterNode::socketBytes(ConnId id, const QByteArray& bytes) {
    // An id that is not in carried_ has its session on this node, or is unknown, and nothing is
    // sent for it.
    if (const auto it = carried_.find(id); it != carried_.end()) {
        send(it->second, "in " + settings_.name + ' ' + std::to_string(id), bytes);
    }
}

// Tells the session's node that the person's socket has ended. The entry goes too, so a "close"
// that crosses this message on the way is ignored.
void ClusterNode::socketGone(ConnId id) {
    if (const auto it = carried_.find(id); it != carried_.end()) {
        send(it->second, "gone " + settings_.name + ' ' + std::to_string(id));
        carried_.erase(it);
    }
}

// Only collects the bytes; flush sends them, so many small writes become one message to the
// guest's home.
void ClusterNode::guestOutput(ConnId id, std::string_view bytes) {
    const auto it = guests_.find(id);
    if (it == guests_.end()) {
        return;
    }
    // A guest with waiting output or a pending close is already in dirty_, so the id is added only
    // when both are absent. That keeps it in the list once.
    if (it->second.output.isEmpty() && !it->second.closing) {
        dirty_.push_back(id);
    }
    it->second.output.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Marks the guest and leaves it in place until flush, so that lines already written can still be
// sent. A second close changes nothing.
void ClusterNode::guestClose(ConnId id) {
    const auto it = guests_.find(id);
    if (it == guests_.end() || it->second.closing) {
        return;
    }
    if (it->second.output.isEmpty()) {
        dirty_.push_back(id);
    }
    it->second.closing = true;
}

void ClusterNode::flush() {
    std::vector<ConnId> dirty;
    // The list is taken over whole, so an id marked during the loop waits for the next flush.
    dirty.swap(dirty_);
    for (ConnId id : dirty) {
        const auto it = guests_.find(id);
        // The guest has gone since it was marked, for example through moveSession, which sends the
        // waiting output itself.
        if (it == guests_.end()) {
            continue;
        }
        Guest& guest = it->second;
        if (!guest.output.isEmpty()) {
            send(guest.home, "out " + std::to_string(guest.homeId), guest.output);
            guest.output.clear();
        }
        // Comes after the output, so the last lines are sent before the close. The home pair is
        // read from the guest, so guestByHome_ has to be cleared before the guest is erased.
        if (guest.closing) {
            send(guest.home, "close " + std::to_string(guest.homeId));
            guestByHome_.erase({guest.home, guest.homeId});
            guests_.erase(it);
        }
    }
    // Routes that have run out are removed here. fromPeer uses a route without looking at its
    // time, so one lasts until the first flush after its end; passOn checks the time itself.
    const std::int64_t t = now();
    for (auto it = forwards_.begin(); it != forwards_.end();) {
        it = it->second.until < t ? forwards_.erase(it) : std::next(it);
    }
    for (auto it = movedAway_.begin(); it != movedAway_.end();) {
        it = it->second.until < t ? movedAway_.erase(it) : std::next(it);
    }
}

}  // namespace zarn::server::cluster
