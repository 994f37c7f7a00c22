#pragma once
// Where the board's 36 places are, in the table window's board coordinates, and which place a
// point falls in. Computed once from the design positions of the board's pictures.

#include <array>

namespace zarn::table {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

/// A place rectangle; a point lies in it when left <= x <= right and top <= y <= bottom, so two
/// neighbouring slots share their border column.
struct PlaceRect {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    bool contains(Point p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
    bool operator==(const PlaceRect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
};

/// The sizes of the board's pictures: a tile, the frame a pile or the indicator lies in (a tile
/// sits in it `kFrameInset` pixels in from its corner), and the user's rack.
inline constexpr Size kTileSize{40, 50};
inline constexpr Size kFrameSize{49, 57};
inline constexpr int kFrameInset = 5;
inline constexpr Size kRackSize{625, 121};

/// Top-left corners of the pictures the places are computed from.
struct BoardPictures {
    Point rack{136, 400};          // Image5, 625 x 121
    Point centre{488, 224};        // Image7
    Point indicator{368, 224};     // Image6
    Point ownPile{664, 320};       // Image10
    Point rightPile{672, 144};     // Image11
    Point oppositePile{176, 144};  // Image8
    Point leftPile{176, 320};      // Image9
};

struct BoardGeometry {
    /// PlaceRects: places 0..29 are the rack slots, 30 the centre, 31 the indicator, 32..35 piles.
    std::array<PlaceRect, 36> places{};

    /// LayoutPlaces: computes every rectangle from the pictures' positions.
    static BoardGeometry layout(const BoardPictures& pictures = {});
    /// The rack slots of a rack picture whose top-left corner is `rack` (the partner window's too).
    static std::array<PlaceRect, 30> slotRects(Point rack);

    /// The first place, searching 0 to 35, whose rectangle holds p; -1 when none does.
    int placeAt(Point p) const;
    /// The first rack slot, searching 0 to 29, whose rectangle holds p; -1 when none does.
    int slotAt(Point p) const;
};

/// PartnerSlotRects: the partner rack window's rack picture (Image1) lies at 24, 88.
inline constexpr Point kPartnerRackPicture{24, 88};
/// The spot (Image2) where a finishing tile is shown in the partner rack window.
inline constexpr Point kPartnerFinishSpot{312, 16};

}  // namespace zarn::table
