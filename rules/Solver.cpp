#include "rules/Solver.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace zarn::rules {

namespace {

constexpr int kHighOne = 14;  // the position of a 1 that follows 13 in a run

// The hand as the search sees it: plain tiles by colour and value, and the okeys as jokers.
// Tiles with the okey's face that are not jokers are the false okeys.
struct SearchState {
    std::array<std::array<int, 14>, 4> count{};  // [colour - 1][value], values 1..13
    int jokers = 0;
    net::WireTile okey;

    // 52 counts of at most 2, two bits each, and the jokers: exact, so the memo never errs.
    std::pair<std::uint64_t, std::uint64_t> key() const {
        std::uint64_t low = 0;
        std::uint64_t high = static_cast<std::uint64_t>(jokers) << 60;
        for (int c = 0; c < 4; ++c) {
            for (int v = 1; v <= 13; ++v) {
                const int index = c * 13 + (v - 1);
                const auto bits = static_cast<std::uint64_t>(
                    count[static_cast<std::size_t>(c)][static_cast<std::size_t>(v)]);
                if (index < 32) {
                    low |= bits << (2 * index);
                } else {
                    high |= bits << (2 * (index - 32));
                }
            }
        }
        return {low, high};
    }

    int& at(int colour, int value) {
        return count[static_cast<std::size_t>(colour - 1)][static_cast<std::size_t>(value)];
    }

    // The wire form of a plain tile: a tile with the okey's face that is not a joker is a false okey.
    net::WireTile plain(int colour, int value) const {
        if (colour == okey.colour && value == okey.value) {
            return net::WireTile{0, 0};
        }
        return net::WireTile{value, colour};
    }
};

bool canJoinGroup(SearchState& state, int colour, int value);

// States known not to split into groups. A state is the whole remaining hand, so the memo holds
// for every search with the same okey: findFinish shares it between its fifteen candidates. An
// open-addressing table that is reused, so the search allocates nothing.
class FailedStates {
public:
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    FailedStates() : slots_(kSize), used_(kSize, 0) {}

    void clear() {
        if (++generation_ == 0) {
            std::fill(used_.begin(), used_.end(), 0);
            generation_ = 1;
        }
        count_ = 0;
    }
    bool contains(const Key& key) const {
        for (std::size_t at = hash(key);; at = (at + 1) & (kSize - 1)) {
            if (used_[at] != generation_) {
                return false;
            }
            if (slots_[at] == key) {
                return true;
            }
        }
    }
    void insert(const Key& key) {
        if (count_ * 2 >= kSize) {
            return;  // full enough: forgetting costs time, never correctness
        }
        std::size_t at = hash(key);
        while (used_[at] == generation_) {
            if (slots_[at] == key) {
                return;
            }
            at = (at + 1) & (kSize - 1);
        }
        used_[at] = generation_;
        slots_[at] = key;
        ++count_;
    }

private:
    static constexpr std::size_t kSize = 1 << 15;
    static std::size_t hash(const Key& key) {
        const std::uint64_t mixed =
            (key.first ^ (key.second * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
        return static_cast<std::size_t>(mixed >> 40) & (kSize - 1);
    }
    std::vector<Key> slots_;
    std::vector<std::uint32_t> used_;
    std::uint32_t generation_ = 1;
    std::size_t count_ = 0;
};

FailedStates& sharedMemo() {
    thread_local FailedStates memo;
    memo.clear();
    return memo;
}

struct Search {
    explicit Search(FailedStates& memo) : failed(memo) {}
    SearchState state;
    std::vector<Group> groups;
    FailedStates& failed;

    bool run() {
        int colour = 0;
        int value = 0;
        for (int c = 1; c <= 4 && colour == 0; ++c) {
            for (int v = 1; v <= 13; ++v) {
                if (state.at(c, v) > 0) {
                    colour = c;
                    value = v;
                    break;
                }
            }
        }
        if (colour == 0) {
            return state.jokers == 0;
        }
        const auto key = state.key();
        if (failed.contains(key)) {
            return false;
        }
        // A remaining tile that can join no group at all dooms this branch.
        for (int c = colour; c <= 4; ++c) {
            for (int v = 1; v <= 13; ++v) {
                if (state.at(c, v) > 0 && !canJoinGroup(state, c, v)) {
                    failed.insert(key);
                    return false;
                }
            }
        }
        if (trySets(colour, value) || tryRuns(colour, value) || (value == 1 && tryRunsEndingHigh(colour))) {
            return true;
        }
        failed.insert(key);
        return false;
    }

    // Sets of `value` that hold the tile (colour, value), other colours and okeys.
    bool trySets(int colour, int value) {
        std::vector<int> others;
        for (int c = 1; c <= 4; ++c) {
            if (c != colour && state.at(c, value) > 0) {
                others.push_back(c);
            }
        }
        const int subsets = 1 << others.size();
        for (int mask = subsets - 1; mask >= 0; --mask) {
            const int chosen = __builtin_popcount(static_cast<unsigned>(mask));
            for (int jokers = 0; jokers <= state.jokers; ++jokers) {
                const int size = 1 + chosen + jokers;
                if (size < 3 || size > 4) {
                    continue;
                }
                Group group{state.plain(colour, value)};
                state.at(colour, value) -= 1;
                for (std::size_t k = 0; k < others.size(); ++k) {
                    if ((mask & (1 << k)) != 0) {
                        state.at(others[k], value) -= 1;
                        group.push_back(state.plain(others[k], value));
                    }
                }
                state.jokers -= jokers;
                for (int j = 0; j < jokers; ++j) {
                    group.push_back(state.okey);
                }
                groups.push_back(group);
                if (run()) {
                    return true;
                }
                groups.pop_back();
                state.jokers += jokers;
                state.at(colour, value) += 1;
                for (std::size_t k = 0; k < others.size(); ++k) {
                    if ((mask & (1 << k)) != 0) {
                        state.at(others[k], value) += 1;
                    }
                }
            }
        }
        return false;
    }

    // The plain tile for run position p of a colour (14 is the 1 after 13), if the hand has one.
    bool takePosition(int colour, int position) {
        const int value = position == kHighOne ? 1 : position;
        if (state.at(colour, value) > 0) {
            state.at(colour, value) -= 1;
            return true;
        }
        return false;
    }

    // Runs of `colour` in which (colour, value) is the lowest plain tile. Okeys may stand before
    // it, in gaps and after the last plain tile. A plain tile is used wherever the hand has one:
    // an okey standing where a plain tile could stand can always trade places with it.
    bool tryRuns(int colour, int value) {
        for (int lead = 0; lead <= state.jokers && value - lead >= 1; ++lead) {
            const int start = value - lead;
            Group group;
            for (int j = 0; j < lead; ++j) {
                group.push_back(state.okey);
            }
            group.push_back(state.plain(colour, value));
            state.at(colour, value) -= 1;
            state.jokers -= lead;
            std::vector<std::pair<int, bool>> taken;  // position, plain (else joker)
            bool found = false;
            for (int position = value + 1; position <= kHighOne; ++position) {
                if (takePosition(colour, position)) {
                    taken.emplace_back(position, true);
                    group.push_back(state.plain(colour, position == kHighOne ? 1 : position));
                } else if (state.jokers > 0) {
                    state.jokers -= 1;
                    taken.emplace_back(position, false);
                    group.push_back(state.okey);
                } else {
                    break;
                }
                if (position - start + 1 >= 3) {
                    groups.push_back(group);
                    if (run()) {
                        found = true;
                        break;
                    }
                    groups.pop_back();
                }
            }
            if (found) {
                return true;
            }
            for (const auto& [position, plain] : taken) {
                if (plain) {
                    state.at(colour, position == kHighOne ? 1 : position) += 1;
                } else {
                    state.jokers += 1;
                }
            }
            state.jokers += lead;
            state.at(colour, value) += 1;
        }
        return false;
    }

    // Runs that end with the 1 of `colour` after 13: start..13, then the 1.
    bool tryRunsEndingHigh(int colour) {
        for (int start = 12; start >= 1; --start) {
            // Positions start..13 each need a plain tile or an okey; the 1 itself is plain.
            int missing = 0;
            for (int position = start; position <= 13; ++position) {
                const int have = state.at(colour, position) - (position == 1 ? 1 : 0);
                if (have <= 0) {
                    ++missing;
                }
            }
            if (missing > state.jokers) {
                continue;
            }
            state.at(colour, 1) -= 1;
            Group group;
            std::vector<std::pair<int, bool>> taken;
            for (int position = start; position <= 13; ++position) {
                if (takePosition(colour, position)) {
                    taken.emplace_back(position, true);
                    group.push_back(state.plain(colour, position));
                } else {
                    state.jokers -= 1;
                    taken.emplace_back(position, false);
                    group.push_back(state.okey);
                }
            }
            group.push_back(state.plain(colour, 1));
            groups.push_back(group);
            if (run()) {
                return true;
            }
            groups.pop_back();
            for (const auto& [position, plain] : taken) {
                if (plain) {
                    state.at(colour, position) += 1;
                } else {
                    state.jokers += 1;
                }
            }
            state.at(colour, 1) += 1;
        }
        return false;
    }
};

SearchState stateFor(const TileCounts& tiles, net::WireTile indicator) {
    SearchState state;
    state.okey = okeyFor(indicator);
    const std::optional<int> okeyFace = faceOf(state.okey);
    for (int face = 0; face < kNumberedFaces; ++face) {
        const int n = tiles.count(face);
        if (okeyFace && face == *okeyFace) {
            state.jokers += n;
            continue;
        }
        const net::WireTile tile = tileOfFace(face);
        state.at(tile.colour, tile.value) += n;
    }
    // False okeys are plain tiles with the okey's face.
    state.at(state.okey.colour, state.okey.value) += tiles.count(kFalseOkeyFace);
    return state;
}

// Whether the plain tile (colour, value) could stand in any group at all, with the other tiles and
// every okey to help: a set needs two more of its value, a run two more neighbours of its colour.
// The test is cheap and lets the finish search skip hands that cannot win.
bool canJoinGroup(SearchState& state, int colour, int value) {
    state.at(colour, value) -= 1;
    int setPartners = 0;
    for (int c = 1; c <= 4; ++c) {
        if (c != colour && state.at(c, value) > 0) {
            ++setPartners;
        }
    }
    bool joins = setPartners + state.jokers >= 2;
    const auto present = [&](int position) {
        return state.at(colour, position == kHighOne ? 1 : position) > 0;
    };
    for (const int position : {value, value == 1 ? kHighOne : 0}) {
        for (int first = position - 2; first <= position && !joins && position != 0; ++first) {
            if (first < 1 || first + 2 > kHighOne) {
                continue;
            }
            int missing = 0;
            for (int p = first; p <= first + 2; ++p) {
                if (p != position && !present(p)) {
                    ++missing;
                }
            }
            joins = missing <= state.jokers;
        }
    }
    state.at(colour, value) += 1;
    return joins;
}

bool isNumbered(net::WireTile tile) {
    return tile.value >= 1 && tile.value <= 13 && tile.colour >= 1 && tile.colour <= 4;
}

// Lays groups out: each group inside one row, an empty slot between neighbours, longest first.
std::optional<net::Rack> layOutGroups(std::vector<Group> groups) {
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.size() > b.size(); });
    net::Rack rack{};
    std::array<int, 2> next{0, 0};  // next free slot in each row, relative to the row
    for (const Group& group : groups) {
        const int length = static_cast<int>(group.size());
        int row = -1;
        for (int r = 0; r < 2 && row < 0; ++r) {
            if (next[static_cast<std::size_t>(r)] + length <= 15) {
                row = r;
            }
        }
        if (row < 0) {
            return std::nullopt;
        }
        int& at = next[static_cast<std::size_t>(row)];
        for (int k = 0; k < length; ++k) {
            rack[static_cast<std::size_t>(row * 15 + at + k)] = group[static_cast<std::size_t>(k)];
        }
        at += length + 1;
    }
    return rack;
}

// Pairs stand one above the other in columns 0..6.
net::Rack layOutPairs(const std::vector<Group>& pairs) {
    net::Rack rack{};
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        rack[k] = pairs[k][0];
        rack[k + 15] = pairs[k][1];
    }
    return rack;
}

}  // namespace

namespace {

std::optional<std::vector<Group>> solveGroupsWith(const TileCounts& tiles, net::WireTile indicator,
                                                  FailedStates& memo) {
    if (tiles.total() != 14 || !isNumbered(indicator)) {
        return std::nullopt;
    }
    Search search(memo);
    search.state = stateFor(tiles, indicator);
    for (int c = 1; c <= 4; ++c) {
        for (int v = 1; v <= 13; ++v) {
            if (search.state.at(c, v) > 0 && !canJoinGroup(search.state, c, v)) {
                return std::nullopt;
            }
        }
    }
    if (!search.run()) {
        return std::nullopt;
    }
    return search.groups;
}

}  // namespace

std::optional<std::vector<Group>> solveGroups(const TileCounts& tiles, net::WireTile indicator) {
    return solveGroupsWith(tiles, indicator, sharedMemo());
}

PairSplit splitIntoPairs(const TileCounts& tiles, net::WireTile okey) {
    PairSplit split;
    const int okeyFace = *faceOf(okey);
    split.okeys = tiles.count(okeyFace);
    for (int face = 0; face < kFaceCount; ++face) {
        if (face == okeyFace) {
            continue;
        }
        const net::WireTile tile = tileOfFace(face);
        const int n = tiles.count(face);
        for (int k = 0; k + 1 < n; k += 2) {
            split.pairs.push_back({tile, tile});
        }
        if (n % 2 == 1) {
            split.singles.push_back(tile);
        }
    }
    return split;
}

std::optional<std::vector<Group>> solvePairs(const TileCounts& tiles, net::WireTile indicator) {
    if (tiles.total() != 14 || !isNumbered(indicator)) {
        return std::nullopt;
    }
    const net::WireTile okey = okeyFor(indicator);
    PairSplit split = splitIntoPairs(tiles, okey);
    int jokers = split.okeys;
    std::vector<Group>& pairs = split.pairs;
    for (const net::WireTile& single : split.singles) {
        if (jokers == 0) {
            return std::nullopt;
        }
        --jokers;
        pairs.push_back({single, okey});
    }
    if (jokers == 2) {
        pairs.push_back({okey, okey});
    }
    return std::move(pairs);
}

int finishPenalty(const table::FinishResult& result) {
    int points = 0;
    if (result.kind == table::FinishKind::Groups) {
        points = 2;
    } else if (result.kind == table::FinishKind::Pairs) {
        points = 4;
    }
    return result.finishedWithOkey ? points * 2 : points;
}

std::optional<FinishPlan> findFinish(const TileCounts& hand, net::WireTile indicator, bool doublesOnly) {
    if (hand.total() != 15 || !isNumbered(indicator)) {
        return std::nullopt;
    }
    // A tile that can join no group must be the one put on the centre; two such tiles rule groups
    // out. Likewise a tile without a partner must go to the centre unless an okey pairs it.
    SearchState whole = stateFor(hand, indicator);
    std::vector<int> isolatedFaces;
    int isolatedCopies = 0;
    int unpaired = 0;
    for (int c = 1; c <= 4; ++c) {
        for (int v = 1; v <= 13; ++v) {
            const int n = whole.at(c, v);
            if (n == 0) {
                continue;
            }
            unpaired += n % 2;
            if (!canJoinGroup(whole, c, v)) {
                isolatedCopies += n;
                isolatedFaces.push_back(*faceOf(whole.plain(c, v)));
            }
        }
    }
    const bool groupsPossible = !doublesOnly && isolatedCopies <= 1;
    const bool pairsPossible = unpaired <= whole.jokers + 1;
    if (!groupsPossible && !pairsPossible) {
        return std::nullopt;
    }

    std::optional<FinishPlan> best;
    FailedStates& memo = sharedMemo();
    for (int face = 0; face < kFaceCount; ++face) {
        if (hand.count(face) == 0) {
            continue;
        }
        const net::WireTile finishing = tileOfFace(face);
        TileCounts rest = hand;
        rest.remove(finishing);
        for (const bool pairs : {true, false}) {
            if (pairs ? !pairsPossible : !groupsPossible) {
                continue;
            }
            if (!pairs && isolatedCopies == 1 && isolatedFaces.front() != face) {
                continue;
            }
            const std::optional<std::vector<Group>> groups =
                pairs ? solvePairs(rest, indicator) : solveGroupsWith(rest, indicator, memo);
            if (!groups) {
                continue;
            }
            std::optional<net::Rack> rack = pairs ? layOutPairs(*groups) : layOutGroups(*groups);
            if (!rack) {
                continue;
            }
            // The finishing tile goes where its partner slot (for pairs) is empty: slot 14 over 29,
            // or the first free slot for groups (it separates groups wherever it lies).
            int slot = -1;
            if (pairs) {
                slot = 14;
            } else {
                for (int s = 0; s < net::kRackSlots && slot < 0; ++s) {
                    if (!(*rack)[static_cast<std::size_t>(s)]) {
                        slot = s;
                    }
                }
            }
            if (slot < 0) {
                continue;
            }
            (*rack)[static_cast<std::size_t>(slot)] = finishing;
            const table::FinishResult result = table::EvaluateFinish(*rack, indicator, slot, doublesOnly);
            if (!result.finished()) {
                continue;
            }
            if (!best || finishPenalty(result) > finishPenalty(best->result)) {
                best = FinishPlan{finishing, *rack, slot, result};
            }
        }
    }
    return best;
}

}  // namespace zarn::rules
