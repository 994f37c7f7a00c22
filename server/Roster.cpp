/*
 * Finds players by id in one of two places: ids below kFirstBotId are looked up among the
 * connections, the others in own_, which addBot and keepFor fill from one rising counter. retire
 * only marks an entry, and forgetRetired destroys it later, so a reference handed out earlier
 * stays usable until then.
 */
#include "server/Roster.h"

#include "server/Connections.h"

namespace zarn::server {

Roster::Roster(EngineContext& context, Connections& connections)
    : context_(context), connections_(connections) {}

SeatPlayer* Roster::find(ConnId id) {
    if (id < kFirstBotId) {
        Connection* c = connections_.find(id);
        return c != nullptr ? &c->player : nullptr;
    }
    const auto it = own_.find(id);
    return it == own_.end() || it->second.retired ? nullptr : it->second.player.get();
}

const SeatPlayer* Roster::find(ConnId id) const {
    if (id < kFirstBotId) {
        const Connection* c = connections_.find(id);
        return c != nullptr ? &c->player : nullptr;
    }
    const auto it = own_.find(id);
    return it == own_.end() || it->second.retired ? nullptr : it->second.player.get();
}

BotPlayer& Roster::addBot() {
    const ConnId id = nextId_++;
    auto bot = std::make_unique<BotPlayer>(id, *this);
    bot->name = std::string(kBotPrefix) + std::to_string(++botCounter_);
    bot->character = static_cast<int>(uniformBelow(context_.rng, kCharacterCount));
    // Taken before the move: the object stays on the heap, so the reference survives both the move
    // and a later rehash of own_.
    BotPlayer& added = *bot;
    own_[id] = Own{std::move(bot), false};
    return added;
}

KeptSeat& Roster::keepFor(const SeatPlayer& person) {
    const ConnId id = nextId_++;
    auto kept = std::make_unique<KeptSeat>(id);
    kept->name = person.name;
    kept->rating = person.rating;
    kept->character = person.character;
    KeptSeat& added = *kept;
    own_[id] = Own{std::move(kept), false};
    return added;
}

void Roster::retire(ConnId id) {
    const auto it = own_.find(id);
    // The flag check puts an id into retired_ once, even when it is retired twice.
    if (it != own_.end() && !it->second.retired) {
        it->second.retired = true;
        retired_.push_back(id);
    }
}

void Roster::forgetRetired() {
    for (ConnId id : retired_) {
        own_.erase(id);
    }
    retired_.clear();
}

std::optional<ConnId> Roster::online(const std::string& name) const {
    const auto it = online_.find(name);
    return it == online_.end() ? std::nullopt : std::optional<ConnId>(it->second);
}

bool Roster::goOffline(const std::string& name, ConnId id) {
    const auto it = online_.find(name);
    // If the name was set online on connection 5 and then on 9, a late call for 5 leaves the entry
    // of 9 alone.
    if (it == online_.end() || it->second != id) {
        return false;
    }
    online_.erase(it);
    return true;
}

}  // namespace zarn::server
