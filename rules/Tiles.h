#pragma once
// The tile model of a table: the 106 tile records, their codes, the okey rule and the lookups that
// the rest of the table logic uses. Plain state only; the widget layer keeps one picture per record
// (indexed like the records) and mirrors Position, FaceDown and Picture onto it.
//
// Text here is Windows-1254 bytes (the diagnostic lines go into the chat transcript as they are).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Protocol.h"

namespace zarn::table {

/// Tile colours as the wire numbers them; 0 marks a false okey outside the finishing check.
enum TileColor : int { kNoColour = 0, kBlack = 1, kRed = 2, kGreen = 3, kBlue = 4 };

/// The letter that names a colour in text: "S" black, "K" red, "Y" green, "M" blue; '?' otherwise.
char colourLetter(int colour);

/// Where a tile lies. The partner rack window's set only uses the rack slots.
namespace TilePosition {
inline constexpr int kNone = -1;
inline constexpr int kFirstSlot = 0;  // upper row 0..14, lower row 15..29
inline constexpr int kRowLength = 15;
inline constexpr int kSlotCount = 30;
inline constexpr int kCentre = 30;  // the centre pile: drawing, and where a finishing tile goes
inline constexpr int kIndicator = 31;
inline constexpr int kOwnPile = 32;       // the user's discards
inline constexpr int kRightPile = 33;     // the right-hand neighbour's discards
inline constexpr int kOppositePile = 34;  // the opposite player's discards
inline constexpr int kLeftPile = 35;      // the left-hand neighbour's discards; the user takes here
inline constexpr int kPlaceCount = 36;

inline constexpr bool isRackSlot(int position) {
    return position >= kFirstSlot && position < kSlotCount;
}
/// The indicator place or a discard pile: tiles there are out of play for the user's hand.
inline constexpr bool isIndicatorOrPile(int position) {
    return position >= kIndicator && position <= kLeftPile;
}
}  // namespace TilePosition

inline constexpr int kTileCount = 106;
inline constexpr int kNumberedTileCount = 104;
inline constexpr int kFirstFalseOkey = 104;
inline constexpr int kSecondFalseOkey = 105;
inline constexpr int kFalseOkeyPicture = 52;
inline constexpr int kBlankPicture = 53;  // shown for a tile turned face down
inline constexpr int kNoTile = -1;

struct TileRecord {
    int Colour = 0;  // TileColor; 0 for a false okey except during the finishing check
    int Value = 0;   // 1..13; 0 for a false okey except during the finishing check
    int Position = TilePosition::kNone;
    int StackOrder = -1;  // order within a discard pile, 0 for the first tile thrown there
    int Picture = 0;      // picture number in the tile picture list; never changes
    bool FaceDown = false;
    bool InHand = false;  // dealt, drawn or taken by the user and not yet discarded
    bool operator==(const TileRecord&) const = default;
};

/// The colour and value of a tile, as the okey rule and the wire see it.
struct TileFace {
    int colour = 0;
    int value = 0;
    bool operator==(const TileFace&) const = default;
};

/// The tile one above the indicator in its colour, 13 wrapping to 1.
TileFace okeyFaceFor(TileFace indicator);

/// "tasi bulamadik: " + code: the message shown when no record can take a tile the server names.
std::string tileNotFoundMessage(std::string_view code);

/// The 106 tile records of a table and the hand's indicator.
/// Records 0..103 are the numbered tiles (record i: colour i mod 4 + 1, value (i div 4) mod 13 + 1,
/// so 52..103 repeat 0..51); 104 and 105 are the two false okeys.
struct TileSet {
    std::array<TileRecord, kTileCount> records;
    int IndicatorIndex = kNoTile;

    /// Every record as the board starts: nowhere, in no pile, face up, not in the hand.
    TileSet();

    TileRecord& operator[](int index) { return records.at(static_cast<std::size_t>(index)); }
    const TileRecord& operator[](int index) const { return records.at(static_cast<std::size_t>(index)); }

    /// The lowest-index record lying at position, or kNoTile.
    int TileAtSlot(int position) const;
    /// The record on top of the pile at position (highest StackOrder, the higher index on a tie).
    int TopOfPile(int position) const;
    /// Whether another record at the same position lies on top of this one.
    bool IsCovered(int index) const;

    /// The okey's face for this hand; empty while no numbered tile is the indicator.
    std::optional<TileFace> okeyFace() const;
    /// A numbered tile in the user's hand with the okey's face. False okeys never are.
    bool IsOkey(int index) const;

    /// The record that is to receive a tile the server names for the user's hand or a discard
    /// place: a free record (not in the hand, not the indicator, not on the indicator place or a
    /// pile) with that face, lowest index first; for a false okey ("00x") record 104, then 105.
    int FindTileForCode(net::WireTile tile) const;
    int FindTileForCode(std::string_view code) const;  // kNoTile also for a code that is not digits
    /// The 106 lines that follow a failed FindTileForCode into the transcript, one per record:
    /// "i:" + index + " rengi:" + colour + "sayisi:" + value + " benim:" + 1 or 0 (InHand).
    std::vector<std::string> tileDumpLines() const;

    /// Among the records at position with the tile's face and a StackOrder of 0 or more, the one
    /// with the highest order (the higher index on a tie); kNoTile when there is none.
    int FindTileInPile(net::WireTile tile, int position) const;

    /// On: the false okeys take the okey's face (only the finishing check does this); off: 0/0.
    void SetFalseOkeyFaces(bool on);
    /// Every record back to nowhere: out of the hand, no position or pile order, face up.
    void ClearBoard();
    /// Puts the indicator record on the indicator place and gives the false okeys their blank face.
    void PlaceIndicator();
    /// Turns a tile face down or back up.
    void ToggleFaceDown(int index);
    /// The picture a record shows now: the blank face while face down, else its own.
    int shownPicture(int index) const;

    net::WireTile wireTileOf(int index) const;
    /// "%02d%d" of the record's value and colour.
    std::string FormatTileCode(int index) const;
    /// The rack as the wire carries it: slot s holds TileAtSlot(s).
    net::Rack wireRack() const;
    /// The RackString of the rack: 30 tokens, each "_" or a TileCode.
    std::string RackString() const;
};

}  // namespace zarn::table
