#pragma once
// The finishing check: is the rack, less the tile put on the centre, a finished hand?
//
// The check reads the rack exactly as it is laid out; it does not search for the best split. Tiles
// form groups separated by empty slots, the finishing tile's slot and the end of a row, and every
// group must be a set or a run. Failing that, the rack may finish as pairs laid one above the other.
// The client runs it before sending a finish; the server runs it on the rack a finish carries.
//
// The check does not count tiles: the caller makes sure the rack holds the player's whole hand.

#include <array>
#include <optional>

#include "net/Protocol.h"
#include "rules/Tiles.h"

namespace zarn::table {

/// One rack slot as the check sees it. A false okey carries the okey's face and is not an okey;
/// an okey keeps its own face (the wrap patterns compare it) but stands for any tile.
struct CheckTile {
    int colour = 0;
    int value = 0;
    bool okey = false;
    bool operator==(const CheckTile&) const = default;
};

/// Slots 0..29: upper row 0..14, lower row 15..29; nullopt is an empty slot.
using CheckRack = std::array<std::optional<CheckTile>, TilePosition::kSlotCount>;

enum class FinishKind { None, Groups, Pairs };

struct FinishResult {
    FinishKind kind = FinishKind::None;
    bool finishedWithOkey = false;  // the tile put on the centre is an okey
    bool finished() const { return kind != FinishKind::None; }
    bool operator==(const FinishResult&) const = default;
};

enum class RunDirection { Ascending, Descending };

/// The core check over a plain rack. finishingSlot is the slot of the tile put on the centre; it
/// stays there and splits groups. With doublesChosen only pairs can finish.
FinishResult evaluateRack(const CheckRack& rack, int finishingSlot, bool doublesChosen);

/// The individual checks, each over the group that starts at slot s (exposed for testing):
/// the group's length when it passes, else 0.
int CheckSet(const CheckRack& rack, int finishingSlot, int s);
int CheckRun(const CheckRack& rack, int finishingSlot, int s, RunDirection direction);
/// Columns 0..14: the upper and lower slot hold a pair, or are both empty; the finishing tile's
/// partner slot must be empty.
bool CheckPairs(const CheckRack& rack, int finishingSlot);

/// The client's check: the table's tile set and the record the user drops on the centre. The false
/// okeys carry the okey's face while the check runs and their blank face again afterwards.
FinishResult EvaluateFinish(TileSet& tiles, int finishingIndex, bool doublesChosen);

/// The server's check: a rack as the wire carries it, the hand's indicator and the finishing slot.
/// Every tile with the okey's face counts as an okey; "000" is a false okey.
FinishResult EvaluateFinish(const net::Rack& rack, net::WireTile indicator, int finishingSlot,
                            bool doublesChosen);

/// The rack as the check sees it, from the wire form.
CheckRack checkRackFromWire(const net::Rack& rack, net::WireTile indicator);

}  // namespace zarn::table
