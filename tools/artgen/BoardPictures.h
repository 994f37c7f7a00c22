#pragma once

#include <QImage>
#include <QSize>

namespace zarn::artgen {

class ArtOutput;

// The user's rack (625 x 121) and the partner rack window's rack (623 x 119). Both hold two rows
// of 15 slots: slot i of the upper row at x = 12 + 40 i .. + 40, y = 5 .. 55; the lower row at
// y = 65 .. 115.
inline constexpr QSize kRackSize(625, 121);
inline constexpr QSize kPartnerRackSize(623, 119);
inline constexpr int kRackSlotLeft = 12;
inline constexpr int kRackSlotWidth = 40;
inline constexpr int kRackUpperTop = 5;
inline constexpr int kRackLowerTop = 65;
inline constexpr int kRackSlotsPerRow = 15;

// Frames of 49 x 57 under the indicator, the centre pile and the discard piles; a tile lies at +5, +5.
inline constexpr QSize kFrameSize(49, 57);
enum class FrameKind { Indicator, Centre, Discard };

// Turn markers point at the player whose turn it is: up and down 17 x 39, left and right 39 x 17.
enum class Direction { Up, Down, Left, Right };

// Another player's rack seen edge-on: the opposite player's 329 x 17, the neighbours' 17 x 209.
enum class EdgeRack { Opposite, Left, Right };

QImage rackImage(QSize size);
QImage frameImage(FrameKind kind);
QImage turnMarkerImage(Direction direction);
QImage edgeRackImage(EdgeRack rack);

// Writes board/rack.png, rack_partner.png, frame_*.png, turn_*.png, rack_opposite.png,
// rack_left.png, rack_right.png and felt.png.
void writeBoardPictures(ArtOutput& out);

}  // namespace zarn::artgen
