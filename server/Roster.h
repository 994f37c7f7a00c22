#pragma once
// Who is who: every player the engine knows by id (the people on connections, the bots and the
// kept seats), the names online, and the bots' way back into the engine. The people belong to
// their connections (Connections); the bots and kept seats belong here, from their creation until
// they are retired.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/EngineContext.h"
#include "server/SeatPlayer.h"

namespace zarn::server {

/// Names of this prefix belong to the engine's bots; nobody can register one.
inline constexpr std::string_view kBotPrefix = "bot+";

class Roster {
public:
    /// `play` handles a bot's command as the engine handles a person's.
    using BotCommands = std::function<void(BotPlayer&, std::string_view)>;
    Roster(EngineContext& context, Connections& connections);
    void setBotCommands(BotCommands play) { play_ = std::move(play); }

    /// Anyone by id; nullptr when gone or leaving.
    SeatPlayer* find(ConnId id);
    const SeatPlayer* find(ConnId id) const;

    /// A new bot (bot+N, a random character), at no table yet.
    BotPlayer& addBot();
    /// A kept seat for `person`, carrying the person's name, rating and character.
    KeptSeat& keepFor(const SeatPlayer& person);
    /// A bot or kept seat leaves the engine: it is no longer found, and is forgotten after the
    /// engine call (forgetRetired) when no handler can still hold it.
    void retire(ConnId id);
    void forgetRetired();
    /// Bots and kept seats, retired ones included until forgotten.
    std::size_t size() const { return own_.size(); }

    // The names online (people only): each name with its one connection.
    std::optional<ConnId> online(const std::string& name) const;
    void setOnline(const std::string& name, ConnId id) { online_[name] = id; }
    /// Forgets the name when it is online on `id`; says whether it was.
    bool goOffline(const std::string& name, ConnId id);
    const std::unordered_map<std::string, ConnId>& onlineNames() const { return online_; }

    // For bots.
    EngineContext& context() { return context_; }
    void play(BotPlayer& bot, std::string_view command) { play_(bot, command); }
    /// Commands of bots that the engine refused; a sound bot never makes one.
    int botRefusals() const { return botRefusals_; }
    void countBotRefusals(int count) { botRefusals_ += count; }

private:
    struct Own {
        std::unique_ptr<SeatPlayer> player;
        bool retired = false;
    };

    EngineContext& context_;
    Connections& connections_;
    BotCommands play_;
    std::unordered_map<ConnId, Own> own_;
    std::vector<ConnId> retired_;
    std::unordered_map<std::string, ConnId> online_;
    ConnId nextId_ = kFirstBotId;
    std::uint64_t botCounter_ = 0;
    int botRefusals_ = 0;
};

}  // namespace zarn::server
