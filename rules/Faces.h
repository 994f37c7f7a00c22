#pragma once
// Tile faces as the server counts them: 52 numbered faces and the false okey, each present twice in
// the 106 tiles of a table. A hand is a count per face, so "does this player hold these tiles" is a
// comparison of counts and never depends on the order a client lists them in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Protocol.h"

namespace zarn::rules {

inline constexpr int kNumberedFaces = 52;
inline constexpr int kFalseOkeyFace = 52;
inline constexpr int kFaceCount = 53;
inline constexpr int kCopiesPerFace = 2;
inline constexpr int kTilesPerTable = kFaceCount * kCopiesPerFace;  // 106

/// Face index of a real tile: (value - 1) * 4 + (colour - 1) for numbered tiles, 52 for "000";
/// nullopt for a code that names no tile of the game.
std::optional<int> faceOf(net::WireTile tile);
net::WireTile tileOfFace(int face);

/// A multiset of tiles.
class TileCounts {
public:
    TileCounts() { counts_.fill(0); }

    void add(net::WireTile tile) { add(*faceOf(tile)); }
    void add(int face) {
        ++counts_[static_cast<std::size_t>(face)];
        ++total_;
    }
    /// Removes one tile of that face; false (and nothing changes) when there is none.
    bool remove(net::WireTile tile);
    bool contains(net::WireTile tile) const;
    /// Adds every tile of another multiset.
    void addAll(const TileCounts& other) {
        for (std::size_t face = 0; face < counts_.size(); ++face) {
            counts_[face] = static_cast<std::uint8_t>(counts_[face] + other.counts_[face]);
        }
        total_ += other.total_;
    }
    int count(int face) const { return counts_[static_cast<std::size_t>(face)]; }
    int total() const { return total_; }
    bool operator==(const TileCounts& other) const { return counts_ == other.counts_; }

    /// The tiles in face order.
    std::vector<net::WireTile> tiles() const;

    static TileCounts of(const std::vector<net::WireTile>& tiles);
    /// The rack's tiles; nullopt when a slot holds a code that names no tile.
    static std::optional<TileCounts> ofRack(const net::Rack& rack);

private:
    std::array<std::uint8_t, kFaceCount> counts_;
    int total_ = 0;
};

/// The okey's face for an indicator (the next value of its colour, 13 wrapping to 1).
net::WireTile okeyFor(net::WireTile indicator);

/// All 106 tiles of a table in face order.
std::vector<net::WireTile> fullTileSet();

}  // namespace zarn::rules
