#pragma once
// The administrator's commands, from the console or the admin socket: kick a user, set gold
// membership, list who is online and at which table.

#include <functional>
#include <string>
#include <string_view>

#include "server/Connections.h"
#include "server/EngineContext.h"
#include "server/Lobby.h"
#include "server/Roster.h"

namespace zarn::server {

class Administration {
public:
    using Drop = std::function<void(ConnId, bool closeSocket)>;
    Administration(EngineContext& context, Connections& connections, Roster& roster, const Lobby& lobby,
                   Drop drop)
        : context_(context),
          connections_(connections),
          roster_(roster),
          lobby_(lobby),
          drop_(std::move(drop)) {}

    /// "kick name", "gold name on|off", "list"; anything else gets the list of commands.
    std::string run(std::string_view command);

private:
    EngineContext& context_;
    Connections& connections_;
    Roster& roster_;
    const Lobby& lobby_;
    Drop drop_;
};

}  // namespace zarn::server
