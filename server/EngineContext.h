#pragma once
// What every part of the engine shares: its settings, the account store, the one seeded random
// generator and the clock with its queue of scheduled work. The Engine owns it; the parts hold a
// reference.

#include <cstdint>
#include <random>

#include "server/AccountStore.h"
#include "server/ClusterPort.h"
#include "server/EngineConfig.h"
#include "server/Shuffle.h"
#include "server/TimerQueue.h"

namespace zarn::server {

struct EngineContext {
    EngineContext(const EngineConfig& settings, AccountStore& store)
        : config(settings), accounts(store), rng(settings.seed) {}
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    std::int64_t now() const { return timers.now(); }

    /// A bot's time for one command, and the pause before the server plays a turn it stands in
    /// for: between half and one and a half times the configured delay.
    std::int64_t thinkingTime() {
        if (config.botMoveDelayMs <= 0) {
            return 0;
        }
        return config.botMoveDelayMs / 2 + static_cast<std::int64_t>(uniformBelow(
                                               rng, static_cast<std::uint64_t>(config.botMoveDelayMs)));
    }

    const EngineConfig& config;
    AccountStore& accounts;
    /// The other nodes of the service; alone() for a single server.
    ClusterPort* cluster = &ClusterPort::alone();
    /// Every random choice of the server (deals, tokens, bots) comes from here, drawn as
    /// server/Shuffle.h says, so a seed replays a server exactly.
    std::mt19937_64 rng;
    TimerQueue timers;
    /// The last serial number given to a vote: a vote's time-out finds the vote it was set for.
    std::uint64_t voteSerial = 0;
};

}  // namespace zarn::server
