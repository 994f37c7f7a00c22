/*
 * Runs one line of administrator text and returns the answer as text. The line is split into a
 * verb and up to two further words; what follows is ignored, and a missing word is simply empty. A
 * kick and a gold change find the user's connection through the roster, while the listing walks
 * the lobby's tables.
 */
#include "server/Administration.h"

#include <sstream>

namespace zarn::server {

std::string Administration::run(std::string_view command) {
    std::istringstream in{std::string(command)};
    std::string verb, name, value;
    in >> verb >> name >> value;
    std::string reply;
    if (verb == "kick") {
        if (const std::optional<ConnId> id = roster_.online(name)) {
            // The farewell goes out before the drop, because drop_ is told to close the socket.
            connections_.push(*id, line::connectionEnded(net::EndKind::Administrator));
            drop_(*id, true);
            reply = "kicked " + name;
        } else {
            reply = "not online: " + name;
        }
    } else if (verb == "gold" && (value == "on" || value == "off")) {
        const bool gold = value == "on";
        if (context_.accounts.setGold(name, gold)) {
            if (const std::optional<ConnId> id = roster_.online(name)) {
                if (Connection* c = connections_.find(*id)) {
                    // The connected player holds a copy of the flag, which follows only a
                    // successful write.
                    c->player.gold = gold;
                }
            }
            reply = name + " gold " + value;
        } else {
            reply = "no such user: " + name;
        }
    } else if (verb == "list") {
        reply = std::to_string(roster_.onlineNames().size()) + " online, " +
                std::to_string(lobby_.tables().size()) + " tables";
        for (const auto& [tableName, t] : lobby_.tables()) {
            reply += "\n  " + tableName + (t->game() != nullptr ? " (playing)" : "") + ':';
            for (ConnId id : t->users()) {
                if (const SeatPlayer* p = roster_.find(id)) {
                    reply += ' ' + p->name;
                }
            }
        }
    } else {
        reply = "commands: kick <name> | gold <name> on|off | list";
    }
    return reply;
}

}  // namespace zarn::server
