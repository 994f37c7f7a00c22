#include "rules/HandEvaluation.h"

#include <vector>

namespace zarn::table {

namespace {

constexpr int kAnyOkey = 0;  // a pattern element that must be an okey

struct WrapPattern {
    RunDirection direction;
    std::vector<int> elements;  // tile values, or kAnyOkey
};

// The ways a run may pass from 13 to 1. Ascending 12-(13)-1, 11-(12)-(13)-1 and 13-1 and their
// descending mirrors carry a run over the wrap; "13, okey" and "11, okey, 13, okey" (and their
// mirrors) only describe a run that ends on an okey standing for the 1, which needs no bridging.
const std::array<WrapPattern, 10> kWrapPatterns{{
    {RunDirection::Ascending, {12, kAnyOkey, 1}},
    {RunDirection::Ascending, {13, kAnyOkey}},
    {RunDirection::Ascending, {11, kAnyOkey, 13, kAnyOkey}},
    {RunDirection::Ascending, {11, kAnyOkey, kAnyOkey, 1}},
    {RunDirection::Ascending, {13, 1}},
    {RunDirection::Descending, {1, kAnyOkey, 12}},
    {RunDirection::Descending, {kAnyOkey, 13}},
    {RunDirection::Descending, {kAnyOkey, 13, kAnyOkey, 11}},
    {RunDirection::Descending, {1, kAnyOkey, kAnyOkey, 11}},
    {RunDirection::Descending, {1, 13}},
}};

const std::optional<CheckTile>& slotAt(const CheckRack& rack, int slot) {
    return rack[static_cast<std::size_t>(slot)];
}

bool isOkeyAt(const CheckRack& rack, int slot) {
    const std::optional<CheckTile>& tile = slotAt(rack, slot);
    return tile && tile->okey;
}

int rowEndOf(int slot) {
    return (slot / TilePosition::kRowLength + 1) * TilePosition::kRowLength;
}

// The slots s, s + 1, ... up to the first empty slot, the finishing slot or the end of s's row.
int groupLength(const CheckRack& rack, int finishingSlot, int s) {
    const int rowEnd = rowEndOf(s);
    int end = s;
    while (end < rowEnd && end != finishingSlot && slotAt(rack, end)) {
        ++end;
    }
    return end - s;
}

// Whether a wrap pattern bridges the non-okey tiles at slots p and q (only okeys lie between
// them). The pattern is laid on the slots from p on and its last number must fall exactly on q.
// Without that, a pattern that merely starts at p would excuse any tile after the gap: "13, okey"
// would make 13-okey-5 a run, and an okey whose own face is the 1 would make 12-okey-okey-7 one.
bool MatchWrapPattern(const CheckRack& rack, int p, int q, RunDirection direction) {
    for (const WrapPattern& pattern : kWrapPatterns) {
        if (pattern.direction != direction) {
            continue;
        }
        int lastNumber = -1;
        for (int k = 0; k < static_cast<int>(pattern.elements.size()); ++k) {
            if (pattern.elements[static_cast<std::size_t>(k)] != kAnyOkey) {
                lastNumber = k;
            }
        }
        if (lastNumber <= 0 || p + lastNumber != q) {
            continue;
        }
        bool matches = true;
        for (int k = 0; k <= lastNumber && matches; ++k) {
            const int element = pattern.elements[static_cast<std::size_t>(k)];
            const std::optional<CheckTile>& tile = slotAt(rack, p + k);
            matches = element == kAnyOkey ? (tile && tile->okey) : (tile && tile->value == element);
        }
        if (matches) {
            return true;
        }
    }
    return false;
}

}  // namespace

int CheckSet(const CheckRack& rack, int finishingSlot, int s) {
    const int n = groupLength(rack, finishingSlot, s);
    if (n < 3) {
        return 0;
    }
    bool seenColour[5] = {};
    int value = 0;
    for (int slot = s; slot < s + n; ++slot) {
        const CheckTile& tile = *slotAt(rack, slot);
        if (tile.okey) {
            continue;
        }
        if (tile.colour < 1 || tile.colour > 4 || seenColour[tile.colour]) {
            return 0;
        }
        seenColour[tile.colour] = true;
        if (value != 0 && tile.value != value) {
            return 0;
        }
        value = tile.value;
    }
    return n;
}

int CheckRun(const CheckRack& rack, int finishingSlot, int s, RunDirection direction) {
    const int n = groupLength(rack, finishingSlot, s);
    if (n < 3) {
        return 0;
    }
    const int last = s + n - 1;
    int previous = -1;  // slot of the previous tile that is not an okey
    for (int slot = s; slot <= last; ++slot) {
        const CheckTile& tile = *slotAt(rack, slot);
        if (tile.okey) {
            continue;
        }
        // A 1 can only open or close a run (1-2-3, 12-13-1); 13-1-2 is no run.
        if (tile.value == 1 && slot != s && slot != last) {
            return 0;
        }
        if (previous >= 0) {
            const CheckTile& earlier = *slotAt(rack, previous);
            if (tile.colour != earlier.colour) {
                return 0;
            }
            const int step = slot - previous;
            const int expected =
                direction == RunDirection::Ascending ? earlier.value + step : earlier.value - step;
            if (tile.value != expected && !MatchWrapPattern(rack, previous, slot, direction)) {
                return 0;
            }
        }
        previous = slot;
    }
    return n;
}

bool CheckPairs(const CheckRack& rack, int finishingSlot) {
    for (int column = 0; column < TilePosition::kRowLength; ++column) {
        const int upper = column;
        const int lower = column + TilePosition::kRowLength;
        const std::optional<CheckTile>& a = slotAt(rack, upper);
        const std::optional<CheckTile>& b = slotAt(rack, lower);
        if (upper == finishingSlot || lower == finishingSlot) {
            if ((upper == finishingSlot ? b : a).has_value()) {
                return false;
            }
            continue;
        }
        if (!a && !b) {
            continue;
        }
        if (!a || !b) {
            return false;
        }
        if (!a->okey && !b->okey && (a->colour != b->colour || a->value != b->value)) {
            return false;
        }
    }
    return true;
}

FinishResult evaluateRack(const CheckRack& rack, int finishingSlot, bool doublesChosen) {
    FinishResult result;
    result.finishedWithOkey = TilePosition::isRackSlot(finishingSlot) && isOkeyAt(rack, finishingSlot);

    bool groupsHold = true;
    for (int s = 0; s < TilePosition::kSlotCount && groupsHold;) {
        if (s == finishingSlot || !slotAt(rack, s)) {
            ++s;
            continue;
        }
        if (doublesChosen) {  // after going doubles only pairs finish
            groupsHold = false;
            break;
        }
        int n = CheckSet(rack, finishingSlot, s);
        if (n == 0) {
            n = CheckRun(rack, finishingSlot, s, RunDirection::Descending);
        }
        if (n == 0) {
            n = CheckRun(rack, finishingSlot, s, RunDirection::Ascending);
        }
        if (n == 0) {
            groupsHold = false;
        }
        s += n;
    }
    if (groupsHold) {
        result.kind = FinishKind::Groups;
    } else if (CheckPairs(rack, finishingSlot)) {
        result.kind = FinishKind::Pairs;
    }
    return result;
}

FinishResult EvaluateFinish(TileSet& tiles, int finishingIndex, bool doublesChosen) {
    const int finishingSlot = tiles[finishingIndex].Position;
    tiles.SetFalseOkeyFaces(true);
    CheckRack rack;
    for (int slot = 0; slot < TilePosition::kSlotCount; ++slot) {
        const int index = tiles.TileAtSlot(slot);
        if (index != kNoTile) {
            rack[static_cast<std::size_t>(slot)] =
                CheckTile{tiles[index].Colour, tiles[index].Value, tiles.IsOkey(index)};
        }
    }
    tiles.SetFalseOkeyFaces(false);
    return evaluateRack(rack, finishingSlot, doublesChosen);
}

CheckRack checkRackFromWire(const net::Rack& rack, net::WireTile indicator) {
    // Only a numbered tile as the indicator makes an okey; a malformed one leaves the hand without.
    const bool numbered =
        indicator.colour >= 1 && indicator.colour <= 4 && indicator.value >= 1 && indicator.value <= 13;
    const TileFace okey = numbered ? okeyFaceFor({indicator.colour, indicator.value}) : TileFace{};
    CheckRack result;
    for (std::size_t slot = 0; slot < result.size(); ++slot) {
        if (!rack[slot]) {
            continue;
        }
        const net::WireTile tile = *rack[slot];
        if (tile.value == 0) {  // a false okey is the okey's own face, never a joker
            result[slot] = CheckTile{okey.colour, okey.value, false};
        } else {
            const bool isOkey = numbered && tile.colour == okey.colour && tile.value == okey.value;
            result[slot] = CheckTile{tile.colour, tile.value, isOkey};
        }
    }
    return result;
}

FinishResult EvaluateFinish(const net::Rack& rack, net::WireTile indicator, int finishingSlot,
                            bool doublesChosen) {
    return evaluateRack(checkRackFromWire(rack, indicator), finishingSlot, doublesChosen);
}

}  // namespace zarn::table
