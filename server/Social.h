#pragma once
// What people say and show to each other: chat at a table and private messages to anyone online,
// the character picture, and friends (requests kept in memory until answered, friendships in the
// account store).

#include <map>
#include <set>
#include <string>
#include <vector>

#include "server/Commands.h"
#include "server/Connections.h"
#include "server/EngineContext.h"
#include "server/Roster.h"

namespace zarn::server {

class Social {
public:
    Social(EngineContext& context, Connections& connections, Roster& roster)
        : context_(context), connections_(connections), roster_(roster) {}

    void listFriends(PersonPlayer& person, const cmd::ListFriends& list);
    void befriend(PersonPlayer& person, const cmd::Friend& f);
    /// "s text": chat at the table, or a private message "name: text" to that user alone.
    void chat(Connection& c, const cmd::Chat& chat);
    void character(SeatPlayer& player, const cmd::Character& character);
    /// The user went offline: requests to them are dropped.
    void forgetRequests(const std::string& name) { friendRequests_.erase(name); }
    /// The requests to `name`, taken away (the person's session moves to another node).
    std::vector<std::string> takeRequests(const std::string& name);
    /// `asker` asks `name` to be friends; false when already asked.
    bool addRequest(const std::string& name, const std::string& asker) {
        return friendRequests_[name].insert(asker).second;
    }

private:
    EngineContext& context_;
    Connections& connections_;
    Roster& roster_;
    std::map<std::string, std::set<std::string>> friendRequests_;  // asked user -> askers
};

}  // namespace zarn::server
