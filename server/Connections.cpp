/*
 * Keeps one Connection per id in a map and stands between the engine and the output sink. Received
 * bytes enter through append and leave as lines through nextLine, while unread counts what is
 * still inside so that inputRoom can limit it. Output goes through push, answer and flushHeld,
 * which share quietUntil and held. Ending a connection takes two steps: close only marks it, and
 * forgetClosed later destroys it.
 */
#include "server/Connections.h"

#include <algorithm>

namespace zarn::server {

Connection* Connections::open(ConnId id, std::string_view address) {
    if (connections_.count(id) != 0) {
        return nullptr;
    }
    // The map owns the object through a pointer, so its address stays the same when the map grows.
    // Both buckets start full.
    auto c = std::make_unique<Connection>(id, *this);
    c->address = address;
    c->commandTokens = context_.config.commandBurst;
    c->chatTokens = context_.config.chatBurst;
    c->lastRefill = context_.now();
    Connection* opened = c.get();
    connections_[id] = std::move(c);
    return opened;
}

Connection* Connections::find(ConnId id) {
    const auto it = connections_.find(id);
    return it == connections_.end() || it->second->closing ? nullptr : it->second.get();
}

const Connection* Connections::find(ConnId id) const {
    const auto it = connections_.find(id);
    return it == connections_.end() || it->second->closing ? nullptr : it->second.get();
}

void Connections::push(ConnId id, const std::string& line) {
    Connection* c = find(id);
    if (c == nullptr) {
        return;
    }
    if (context_.now() < c->quietUntil) {
        // Only the first held line starts a timer; later ones wait for the same flush.
        if (c->held.empty()) {
            scheduleFlush(*c);
        }
        c->held.push_back(line);
        return;
    }
    sink_.send(id, line + '\n');
}

void Connections::scheduleFlush(Connection& c) {
    const ConnId id = c.id;
    // The timer keeps the id, not the reference, since the connection may be gone when it fires.
    // With a quiet time of 300 ms, an answer at 1000 and a line held at 1100 set it for 1300;
    // another answer at 1200 moves the end to 1500, so at 1300 it waits 200 ms more.
    context_.timers.schedule(c.quietUntil - context_.now(), [this, id] {
        Connection* held = find(id);
        if (held == nullptr) {
            return;
        }
        if (context_.now() < held->quietUntil) {
            scheduleFlush(*held);  // a later answer made the quiet time longer
        } else {
            flushHeld(*held);
        }
    });
}

// A direct answer goes out alone: lines still held stay held until the quiet time after it ends.
void Connections::answer(Connection& c, const std::string& line) {
    sink_.send(c.id, line + '\n');
    c.quietUntil = context_.now() + context_.config.quietAfterReplyMs;
}

void Connections::flushHeld(Connection& c) {
    c.quietUntil = 0;
    if (c.held.empty()) {
        return;
    }
    std::string bytes;
    for (const std::string& line : c.held) {
        bytes += line;
        bytes += '\n';
    }
    c.held.clear();
    sink_.send(c.id, bytes);
}

// The command bucket: a client that sends faster than any person could is cut off.
bool Connections::allowCommand(Connection& c) {
    const EngineConfig& config = context_.config;
    const std::int64_t now = context_.now();
    const double elapsed = static_cast<double>(now - c.lastRefill) / 1000.0;
    c.lastRefill = now;
    c.commandTokens =
        std::min<double>(config.commandBurst, c.commandTokens + elapsed * config.commandsPerSecond);
    // With a chat interval of 2000 ms, 3 seconds add 1.5 tokens, up to the burst. The lower bound
    // of 1 prevents a division by zero.
    c.chatTokens = std::min<double>(config.chatBurst,
                                    c.chatTokens + elapsed * 1000.0 / std::max(1, config.chatIntervalMs));
    if (c.commandTokens < 1.0) {
        return false;
    }
    c.commandTokens -= 1.0;
    return true;
}

bool Connections::allowChat(Connection& c) {
    if (c.chatTokens < 1.0) {
        return false;
    }
    c.chatTokens -= 1.0;
    return true;
}

std::size_t Connections::inputRoom(ConnId id) const {
    const EngineConfig& config = context_.config;
    const Connection* c = find(id);
    if (c == nullptr) {
        return config.maxPendingInput;
    }
    // Room for at least one whole line, or a connection could wait for one forever.
    const std::size_t cap = std::max(config.maxPendingInput, config.maxLineLength + 2);
    // The sizes are unsigned, so a plain subtraction would wrap to a huge room once unread passed
    // the cap.
    return c->unread < cap ? cap - c->unread : 0;
}

void Connections::append(Connection& c, std::string_view bytes) {
    c.framer.append(bytes);
    c.unread += bytes.size();
}

std::optional<std::string> Connections::nextLine(Connection& c, bool& tooLong) {
    tooLong = false;
    const std::optional<std::string_view> line = c.framer.nextLine();
    if (!line) {
        tooLong = c.framer.tail().size() > context_.config.maxLineLength;
        return std::nullopt;
    }
    // The extra one is the line feed, which was counted on append but is not part of the returned
    // line.
    c.unread -= line->size() + 1;
    return std::string(*line);
}

void Connections::close(Connection& c, bool closeSocket) {
    // From here find skips it, but the id stays taken and references stay valid until
    // forgetClosed.
    c.closing = true;
    closed_.push_back(c.id);
    if (closeSocket) {
        sink_.close(c.id);
    }
}

void Connections::forgetClosed() {
    for (ConnId id : closed_) {
        connections_.erase(id);
    }
    closed_.clear();
}

std::vector<ConnId> Connections::openIds() const {
    std::vector<ConnId> ids;
    for (const auto& [id, c] : connections_) {
        if (!c->closing) {
            ids.push_back(id);
        }
    }
    return ids;
}

}  // namespace zarn::server
