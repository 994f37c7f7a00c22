/*
 * Keeps the answers of one vote in three sets of voters and turns them into a verdict.
 */
#include "server/TableVote.h"

#include <algorithm>

namespace zarn::server {

bool TableVote::mayAnswer(ConnId voter) const {
    return eligible.count(voter) != 0 && yes.count(voter) == 0 && no.count(voter) == 0;
}

void TableVote::forget(ConnId voter) {
    eligible.erase(voter);
    yes.erase(voter);
    no.erase(voter);
}

TableVote::Verdict TableVote::verdict(int people) const {
    const auto voters = static_cast<int>(eligible.size());
    // With 4 voters it takes 3 yes; with 2 people and 1 voter the floor of 2 is out of reach.
    const int needed = std::max(voters / 2 + 1, people >= 2 ? 2 : 1);
    if (voters - static_cast<int>(no.size()) < needed) {
        return Verdict::Failed;
    }
    return static_cast<int>(yes.size()) < needed ? Verdict::Open : Verdict::Passed;
}

}  // namespace zarn::server
