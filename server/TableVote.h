#pragma once
// A vote at a table, counted: who may vote, who said yes and who said no, and whether that is
// enough. A vote passes with more than half of the seated people who may vote (the player to be
// expelled and bots do not), and never on one voice while another person sits at the table: so two
// people with two bots cannot expel one another. It fails as soon as it can no longer pass.

#include <cstdint>
#include <set>
#include <string>

#include "net/ClientCommands.h"
#include "server/EngineConfig.h"

namespace zarn::server {

struct TableVote {
    enum class Verdict { Open, Passed, Failed };

    net::VoteKind kind = net::VoteKind::Cancel;
    int targetSeat = -1;
    std::string target;
    std::set<ConnId> eligible, yes, no;
    std::uint64_t serial = 0;

    /// Whether `voter` may still answer.
    bool mayAnswer(ConnId voter) const;
    /// A voter left: their say and their answer go.
    void forget(ConnId voter);
    /// The verdict with `people` persons seated (present ones).
    Verdict verdict(int people) const;
};

}  // namespace zarn::server
