#pragma once
// Lays a player's rack out anew, the way "Seri Diz" and "Çift Diz" do: the tiles in as many valid
// groups (sets and runs) or pairs as the hand allows, the rest after them. Groups stand apart,
// separated by an empty slot or a row's end, so the finishing check reads them as laid out.
//
// When the tiles finish a hand (fifteen tiles: fourteen in groups or seven pairs and one more),
// the layout is that finish, with the extra tile alone at the right end of the upper row, ready to
// be put on the centre; an okey is kept for that place when it can be, since finishing with the
// okey counts double. Otherwise an okey goes into a group only where it brings more tiles into
// groups; a spare okey waits at the right end of the lower row.

#include <vector>

#include "net/Protocol.h"
#include "rules/Solver.h"

namespace zarn::rules {

enum class ArrangeKind { Groups, Pairs };

struct Arrangement {
    net::Rack rack{};
    /// Tiles in groups (or pairs), okeys included.
    int grouped = 0;
    /// The layout finishes the hand with the tile in kFinishingSlot.
    bool finishing = false;
};

/// Where a winning layout leaves the tile that goes on the centre.
inline constexpr int kFinishingSlot = 14;

/// The layout of these tiles (at most 30, false okeys as "000") under this indicator. A hand that
/// cannot be read (an unknown tile code, no numbered indicator) is laid out in its given order.
Arrangement arrangeRack(const std::vector<net::WireTile>& tiles, net::WireTile indicator, ArrangeKind kind);

}  // namespace zarn::rules
