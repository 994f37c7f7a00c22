/*
 * Maps wire tiles to face indexes and back, and keeps hands as counts over those indexes. Tiles
 * enter a count through faceOf and leave it through tileOfFace, so listings come out by value,
 * then colour, with false okeys last.
 */
#include "rules/Faces.h"

namespace zarn::rules {

std::optional<int> faceOf(net::WireTile tile) {
    if (tile.value == 0 && tile.colour == 0) {
        return kFalseOkeyFace;
    }
    // A zero value with a nonzero colour also ends here, as only 0/0 is the false okey.
    if (tile.value < 1 || tile.value > 13 || tile.colour < 1 || tile.colour > 4) {
        return std::nullopt;
    }
    return (tile.value - 1) * 4 + (tile.colour - 1);
}

net::WireTile tileOfFace(int face) {
    if (face == kFalseOkeyFace) {
        return net::WireTile{0, 0};
    }
    // Inverts faceOf: 51 gives 51 / 4 + 1 = 13 and 51 % 4 + 1 = 4. The face must be in range, as
    // nothing checks it.
    return net::WireTile{face / 4 + 1, face % 4 + 1};
}

bool TileCounts::remove(net::WireTile tile) {
    const std::optional<int> face = faceOf(tile);
    // Testing for zero first keeps the unsigned count from wrapping to 255.
    if (!face || counts_[static_cast<std::size_t>(*face)] == 0) {
        return false;
    }
    --counts_[static_cast<std::size_t>(*face)];
    --total_;
    return true;
}

bool TileCounts::contains(net::WireTile tile) const {
    const std::optional<int> face = faceOf(tile);
    return face && counts_[static_cast<std::size_t>(*face)] > 0;
}

std::vector<net::WireTile> TileCounts::tiles() const {
    std::vector<net::WireTile> result;
    result.reserve(static_cast<std::size_t>(total_));
    for (int face = 0; face < kFaceCount; ++face) {
        for (int k = 0; k < count(face); ++k) {
            result.push_back(tileOfFace(face));
        }
    }
    return result;
}

TileCounts TileCounts::of(const std::vector<net::WireTile>& tiles) {
    TileCounts counts;
    for (const net::WireTile& tile : tiles) {
        // Every tile needs a valid code, because add dereferences faceOf's result unchecked.
        counts.add(tile);
    }
    return counts;
}

std::optional<TileCounts> TileCounts::ofRack(const net::Rack& rack) {
    TileCounts counts;
    for (const auto& slot : rack) {
        if (!slot) {
            continue;
        }
        const std::optional<int> face = faceOf(*slot);
        if (!face) {
            // One unknown code rejects the whole rack, so no partial count gets out.
            return std::nullopt;
        }
        counts.add(*face);
    }
    return counts;
}

net::WireTile okeyFor(net::WireTile indicator) {
    // The remainder comes before the increment: 12 gives 13, and 13 gives 0 + 1 = 1.
    return net::WireTile{indicator.value % 13 + 1, indicator.colour};
}

std::vector<net::WireTile> fullTileSet() {
    std::vector<net::WireTile> tiles;
    tiles.reserve(kTilesPerTable);
    for (int face = 0; face < kFaceCount; ++face) {
        for (int copy = 0; copy < kCopiesPerFace; ++copy) {
            tiles.push_back(tileOfFace(face));
        }
    }
    return tiles;
}

}  // namespace zarn::rules
