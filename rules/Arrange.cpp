#include "rules/Arrange.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "rules/Faces.h"
#include "rules/HandEvaluation.h"

namespace zarn::rules {

namespace {

constexpr int kRowLength = 15;
constexpr int kHighOne = 14;  // the position of a 1 that follows 13 in a run
// A tile in a group is worth this much, an okey spent on a group costs one: more tiles in groups
// always wins, and between layouts with as many, the one that keeps an okey free.
constexpr int kTileWorth = 8;

int valueAt(int position) {
    return position == kHighOne ? 1 : position;
}

// The hand as the search sees it: plain tiles by colour and value (false okeys under the okey's
// face, as the finishing check reads them) and the okeys as jokers.
struct Hand {
    std::array<std::array<int, 15>, 4> count{};
    int jokers = 0;
    net::WireTile okey;

    int& at(int colour, int value) {
        return count[static_cast<std::size_t>(colour - 1)][static_cast<std::size_t>(value)];
    }
    int at(int colour, int value) const {
        return count[static_cast<std::size_t>(colour - 1)][static_cast<std::size_t>(value)];
    }
    net::WireTile plain(int colour, int value) const {
        if (colour == okey.colour && value == okey.value) {
            return net::WireTile{0, 0};
        }
        return net::WireTile{value, colour};
    }
    bool first(int& colour, int& value) const {
        for (int c = 1; c <= 4; ++c) {
            for (int v = 1; v <= 13; ++v) {
                if (at(c, v) > 0) {
                    colour = c;
                    value = v;
                    return true;
                }
            }
        }
        return false;
    }
    std::string key() const {
        std::string k(53, '\0');
        for (int c = 1; c <= 4; ++c) {
            for (int v = 1; v <= 13; ++v) {
                k[static_cast<std::size_t>((c - 1) * 13 + v - 1)] = static_cast<char>(at(c, v));
            }
        }
        k[52] = static_cast<char>(jokers);
        return k;
    }
};

Hand handOf(const TileCounts& tiles, net::WireTile indicator) {
    Hand hand;
    hand.okey = okeyFor(indicator);
    const int okeyFace = *faceOf(hand.okey);
    for (int face = 0; face < kNumberedFaces; ++face) {
        const int n = tiles.count(face);
        if (face == okeyFace) {
            hand.jokers += n;
        } else {
            const net::WireTile tile = tileOfFace(face);
            hand.at(tile.colour, tile.value) += n;
        }
    }
    hand.at(hand.okey.colour, hand.okey.value) += tiles.count(kFalseOkeyFace);
    return hand;
}

// The most tiles in groups: every choice for the hand's first tile (left out, or the lowest tile
// of a set or a run, or the 1 that ends a run after 13), tried on the rest, with the best of each
// rest remembered. Swapping an okey for a plain tile never makes a layout worse, so a run takes
// the plain tile wherever the hand has it.
class Grouper {
public:
    explicit Grouper(Hand hand) : hand_(hand) {}

    int best() {
        int colour = 0;
        int value = 0;
        if (!hand_.first(colour, value)) {
            return 0;
        }
        const std::string key = hand_.key();
        if (const auto known = memo_.find(key); known != memo_.end()) {
            return known->second;
        }
        int top = 0;
        forEachChoice(colour, value, [&](const Choice&, int gain) {
            top = std::max(top, gain + best());
            return false;
        });
        memo_.emplace(key, top);
        return top;
    }

    /// The groups of a best layout, and the tiles left out of them.
    void layOut(std::vector<Group>& groups, std::vector<net::WireTile>& loose) {
        int colour = 0;
        int value = 0;
        while (hand_.first(colour, value)) {
            const int target = best();
            std::optional<Choice> taken;
            forEachChoice(colour, value, [&](const Choice& choice, int gain) {
                if (gain + best() != target) {
                    return false;
                }
                taken = choice;
                return true;  // keep it applied
            });
            if (taken->group.empty()) {
                loose.push_back(hand_.plain(colour, value));
            } else {
                groups.push_back(taken->group);
            }
        }
        for (int j = 0; j < hand_.jokers; ++j) {
            loose.push_back(hand_.okey);
        }
    }

private:
    struct Choice {
        Group group;  // empty: the tile is left out
    };

    // Calls visit(choice, gain) with each choice applied to the hand; a visit that returns true
    // keeps its choice applied and ends the walk.
    template <typename Visit>
    bool forEachChoice(int colour, int value, Visit visit) {
        // Left out.
        hand_.at(colour, value) -= 1;
        if (visit(Choice{}, 0)) {
            return true;
        }
        hand_.at(colour, value) += 1;

        // Sets: the lowest colour present is this one, so the others are higher colours.
        std::vector<int> others;
        for (int c = colour + 1; c <= 4; ++c) {
            if (hand_.at(c, value) > 0) {
                others.push_back(c);
            }
        }
        const unsigned subsets = 1u << others.size();
        for (unsigned mask = 0; mask < subsets; ++mask) {
            const int chosen = __builtin_popcount(mask);
            for (int jokers = 0; jokers <= hand_.jokers; ++jokers) {
                const int size = 1 + chosen + jokers;
                if (size < 3 || size > 4) {
                    continue;
                }
                Choice choice;
                choice.group.push_back(hand_.plain(colour, value));
                hand_.at(colour, value) -= 1;
                for (std::size_t k = 0; k < others.size(); ++k) {
                    if ((mask & (1u << k)) != 0) {
                        hand_.at(others[k], value) -= 1;
                        choice.group.push_back(hand_.plain(others[k], value));
                    }
                }
                hand_.jokers -= jokers;
                choice.group.insert(choice.group.end(), static_cast<std::size_t>(jokers), hand_.okey);
                if (visit(choice, (1 + chosen) * kTileWorth - jokers)) {
                    return true;
                }
                hand_.jokers += jokers;
                hand_.at(colour, value) += 1;
                for (std::size_t k = 0; k < others.size(); ++k) {
                    if ((mask & (1u << k)) != 0) {
                        hand_.at(others[k], value) += 1;
                    }
                }
            }
        }

        // Runs that start at this tile or at okeys just below it.
        for (int start = value; start >= 1 && value - start <= hand_.jokers; --start) {
            for (int end = std::max(value, start + 2); end <= kHighOne; ++end) {
                const Run run = tryRun(colour, start, end, visit);
                if (run == Run::Kept) {
                    return true;
                }
                // A longer run needs at least as many okeys: stop once this one lacked them.
                if (run == Run::Short) {
                    break;
                }
            }
        }
        // Runs that end with this 1 after 13.
        if (value == 1) {
            for (int start = 12; start >= 2; --start) {
                if (tryRun(colour, start, kHighOne, visit) == Run::Kept) {
                    return true;
                }
            }
        }
        return false;
    }

    enum class Run { Short, Undone, Kept };

    template <typename Visit>
    Run tryRun(int colour, int start, int end, Visit& visit) {
        std::uint32_t plainAt = 0;
        int plains = 0;
        int jokers = 0;
        Choice choice;
        for (int p = start; p <= end; ++p) {
            if (hand_.at(colour, valueAt(p)) > 0) {
                hand_.at(colour, valueAt(p)) -= 1;
                plainAt |= 1u << p;
                ++plains;
                choice.group.push_back(hand_.plain(colour, valueAt(p)));
            } else {
                ++jokers;
                choice.group.push_back(hand_.okey);
            }
        }
        const bool shortOfOkeys = jokers > hand_.jokers;
        hand_.jokers -= jokers;
        if (!shortOfOkeys && visit(choice, plains * kTileWorth - jokers)) {
            return Run::Kept;
        }
        hand_.jokers += jokers;
        for (int p = start; p <= end; ++p) {
            if ((plainAt & (1u << p)) != 0) {
                hand_.at(colour, valueAt(p)) += 1;
            }
        }
        return shortOfOkeys ? Run::Short : Run::Undone;
    }

    Hand hand_;
    std::unordered_map<std::string, int> memo_;
};

// Tiles read left to right by colour, then value.
bool colourOrder(const net::WireTile& a, const net::WireTile& b) {
    return std::pair(a.colour, a.value) < std::pair(b.colour, b.value);
}

// Display order: runs by colour and first value, then sets by value.
bool displayBefore(const Group& a, const Group& b, net::WireTile okey) {
    // A false okey reads as the okey's face; an okey (standing for another tile) is skipped.
    const auto describe = [&](const Group& g) {
        std::vector<net::WireTile> faces;
        for (const net::WireTile& t : g) {
            if (!(t == okey)) {
                faces.push_back(t.value == 0 ? okey : t);
            }
        }
        if (faces.empty()) {
            return std::array<int, 3>{2, 0, 0};
        }
        const bool run = faces.size() > 1 && faces[0].colour == faces[1].colour;
        const net::WireTile lead = faces.front();
        return run ? std::array<int, 3>{0, lead.colour, lead.value}
                   : std::array<int, 3>{1, lead.value, lead.colour};
    };
    return describe(a) < describe(b);
}

// Groups from the left of the rows, an empty slot after each; nullopt when they do not fit.
// `upperLength` leaves the end of the upper row free for a finishing tile.
std::optional<net::Rack> packGroups(const std::vector<Group>& groups, int upperLength) {
    net::Rack rack{};
    std::array<int, 2> next{0, 0};
    const std::array<int, 2> length{upperLength, kRowLength};
    for (const Group& group : groups) {
        const int size = static_cast<int>(group.size());
        int row = -1;
        for (int r = 0; r < 2 && row < 0; ++r) {
            if (next[static_cast<std::size_t>(r)] + size <= length[static_cast<std::size_t>(r)]) {
                row = r;
            }
        }
        if (row < 0) {
            return std::nullopt;
        }
        int& at = next[static_cast<std::size_t>(row)];
        for (int k = 0; k < size; ++k) {
            rack[static_cast<std::size_t>(row * kRowLength + at + k)] = group[static_cast<std::size_t>(k)];
        }
        at += size + 1;
    }
    return rack;
}

std::optional<net::Rack> layOutGroups(std::vector<Group> groups, net::WireTile okey, int upperLength) {
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const Group& a, const Group& b) { return displayBefore(a, b, okey); });
    if (auto rack = packGroups(groups, upperLength)) {
        return rack;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return a.size() > b.size(); });
    return packGroups(groups, upperLength);
}

// Loose tiles read left to right in the free slots nearest the right end of the lower row, then
// of the upper row; okeys among them last, so a spare okey sits at the very end.
void placeLoose(net::Rack& rack, std::vector<net::WireTile> loose, net::WireTile okey) {
    std::stable_sort(loose.begin(), loose.end(), [&](const net::WireTile& a, const net::WireTile& b) {
        const bool aOkey = a == okey;
        const bool bOkey = b == okey;
        if (aOkey != bOkey) {
            return bOkey;
        }
        return colourOrder(a, b);
    });
    // A slot beside a group would make the finishing check read the loose tile into it: such
    // slots are taken only when no other is free.
    const auto besideGroup = [&](int s) {
        const bool left = s % kRowLength != 0 && rack[static_cast<std::size_t>(s - 1)];
        const bool right = s % kRowLength != kRowLength - 1 && rack[static_cast<std::size_t>(s + 1)];
        return left || right;
    };
    std::vector<int> slots;
    for (const bool allowBeside : {false, true}) {
        for (int s = net::kRackSlots - 1; s >= 0 && slots.size() < loose.size(); --s) {
            if (!rack[static_cast<std::size_t>(s)] && besideGroup(s) == allowBeside) {
                slots.push_back(s);
            }
        }
    }
    std::sort(slots.begin(), slots.end());
    for (std::size_t k = 0; k < slots.size(); ++k) {
        rack[static_cast<std::size_t>(slots[k])] = loose[k];
    }
}

// The given order, slot by slot: what a hand that cannot be read keeps.
Arrangement asGiven(const std::vector<net::WireTile>& tiles) {
    Arrangement result;
    for (std::size_t k = 0; k < tiles.size() && k < result.rack.size(); ++k) {
        result.rack[k] = tiles[k];
    }
    return result;
}

std::optional<Arrangement> finishByGroups(const TileCounts& hand, net::WireTile indicator) {
    const net::WireTile okey = okeyFor(indicator);
    std::vector<int> candidates;
    const int okeyFace = *faceOf(okey);
    if (hand.count(okeyFace) > 0) {
        candidates.push_back(okeyFace);  // finishing with the okey counts double
    }
    for (int face = 0; face < kFaceCount; ++face) {
        if (face != okeyFace && hand.count(face) > 0) {
            candidates.push_back(face);
        }
    }
    for (const int face : candidates) {
        const net::WireTile finishing = tileOfFace(face);
        TileCounts rest = hand;
        rest.remove(finishing);
        const std::optional<std::vector<Group>> groups = solveGroups(rest, indicator);
        if (!groups) {
            continue;
        }
        std::optional<net::Rack> rack = layOutGroups(*groups, okey, kRowLength - 1);
        if (!rack) {
            continue;
        }
        (*rack)[kFinishingSlot] = finishing;
        if (!table::EvaluateFinish(*rack, indicator, kFinishingSlot, false).finished()) {
            continue;
        }
        return Arrangement{*rack, 14, true};
    }
    return std::nullopt;
}

Arrangement arrangeGroups(const TileCounts& hand, net::WireTile indicator) {
    if (hand.total() == 15) {
        if (auto finish = finishByGroups(hand, indicator)) {
            return *finish;
        }
    }
    const net::WireTile okey = okeyFor(indicator);
    Grouper grouper(handOf(hand, indicator));
    std::vector<Group> groups;
    std::vector<net::WireTile> loose;
    grouper.layOut(groups, loose);
    std::optional<net::Rack> rack = layOutGroups(groups, okey, kRowLength);
    if (!rack) {
        // Groups that fill both rows past their gaps: laid end to end, still in groups' order.
        std::vector<net::WireTile> all;
        for (const Group& g : groups) {
            all.insert(all.end(), g.begin(), g.end());
        }
        all.insert(all.end(), loose.begin(), loose.end());
        return asGiven(all);
    }
    placeLoose(*rack, loose, okey);
    Arrangement result;
    result.rack = *rack;
    result.grouped = hand.total() - static_cast<int>(loose.size());
    return result;
}

Arrangement arrangePairs(const TileCounts& hand, net::WireTile indicator) {
    const net::WireTile okey = okeyFor(indicator);
    PairSplit split = splitIntoPairs(hand, okey);
    int jokers = split.okeys;
    std::vector<Group>& pairs = split.pairs;
    std::vector<net::WireTile>& singles = split.singles;
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Group& a, const Group& b) { return colourOrder(a[0], b[0]); });
    std::stable_sort(singles.begin(), singles.end(), colourOrder);
    // An okey pairs with a tile that has no partner; two okeys left over pair with each other.
    std::vector<net::WireTile> loose;
    for (const net::WireTile& single : singles) {
        if (jokers > 0) {
            --jokers;
            pairs.push_back({single, okey});
        } else {
            loose.push_back(single);
        }
    }
    if (jokers == 2) {
        pairs.push_back({okey, okey});
        jokers = 0;
    }
    loose.insert(loose.end(), static_cast<std::size_t>(jokers), okey);

    Arrangement result;
    const int columns = std::min(static_cast<int>(pairs.size()), kRowLength);
    for (int k = 0; k < columns; ++k) {
        result.rack[static_cast<std::size_t>(k)] = pairs[static_cast<std::size_t>(k)][0];
        result.rack[static_cast<std::size_t>(k + kRowLength)] = pairs[static_cast<std::size_t>(k)][1];
    }
    result.grouped = 2 * columns;
    if (hand.total() == 15 && columns == 7 && loose.size() == 1) {
        result.rack[kFinishingSlot] = loose.front();
        result.finishing = table::EvaluateFinish(result.rack, indicator, kFinishingSlot, true).finished();
        if (result.finishing) {
            return result;
        }
        result.rack[kFinishingSlot].reset();
    }
    placeLoose(result.rack, loose, okey);
    return result;
}

}  // namespace

Arrangement arrangeRack(const std::vector<net::WireTile>& tiles, net::WireTile indicator, ArrangeKind kind) {
    if (tiles.size() > static_cast<std::size_t>(net::kRackSlots) || !faceOf(indicator) ||
        indicator.value == 0) {
        return asGiven(tiles);
    }
    TileCounts hand;
    for (const net::WireTile& tile : tiles) {
        const std::optional<int> face = faceOf(tile);
        if (!face || hand.count(*face) >= kCopiesPerFace) {
            return asGiven(tiles);
        }
        hand.add(*face);
    }
    return kind == ArrangeKind::Groups ? arrangeGroups(hand, indicator) : arrangePairs(hand, indicator);
}

}  // namespace zarn::rules
