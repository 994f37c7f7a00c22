/*
 * Computes the rectangles of the board's places from the pictures' corners and finds the place
 * under a point. layout fills the table that placeAt and slotAt search in index order, so the
 * lower index wins on a shared border.
 */
#include "table/BoardGeometry.h"

namespace zarn::table {

namespace {

// A tile sits in its frame kFrameInset pixels in from the frame's corner.
PlaceRect inFrame(Point frame) {
    // With the default centre frame at 488, 224 the tile covers x 493 to 533 and y 229 to 279.
    const int left = frame.x + kFrameInset;
    const int top = frame.y + kFrameInset;
    return {left, left + kTileSize.width, top, top + kTileSize.height};
}

}  // namespace

std::array<PlaceRect, 30> BoardGeometry::slotRects(Point rack) {
    std::array<PlaceRect, 30> slots{};
    for (int i = 0; i < 15; ++i) {
        // For a rack at x 136, slot 0 spans 148 to 188 and slot 1 spans 188 to 228. Slot 15 + i
        // lies straight below slot i.
        const int left = rack.x + 12 + 40 * i;
        slots[static_cast<std::size_t>(i)] = {left, left + 40, rack.y + 5, rack.y + 55};
        slots[static_cast<std::size_t>(15 + i)] = {left, left + 40, rack.y + 65, rack.y + 115};
    }
    return slots;
}

BoardGeometry BoardGeometry::layout(const BoardPictures& pictures) {
    BoardGeometry g;
    const auto slots = slotRects(pictures.rack);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        g.places[i] = slots[i];
    }
    g.places[30] = inFrame(pictures.centre);
    g.places[31] = inFrame(pictures.indicator);
    g.places[32] = inFrame(pictures.ownPile);
    g.places[33] = inFrame(pictures.rightPile);
    g.places[34] = inFrame(pictures.oppositePile);
    g.places[35] = inFrame(pictures.leftPile);
    return g;
}

int BoardGeometry::placeAt(Point p) const {
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].contains(p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Leaves out the centre, the indicator and the piles.
int BoardGeometry::slotAt(Point p) const {
    for (std::size_t i = 0; i < 30; ++i) {
        if (places[i].contains(p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace zarn::table
