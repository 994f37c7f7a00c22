/*
 * Keeps a table's tiles as one flat array of records and answers questions about it by linear
 * scans. A tile's place is just the Position number in its record, so racks, piles and the
 * indicator place have no containers of their own. The okey is derived from IndicatorIndex on each
 * request and not stored, so a change of indicator takes effect at once. Wire tiles come in
 * through the Find methods, which return a record index or kNoTile, and go out through wireTileOf,
 * on which the single codes and the whole rack string are built.
 */
#include "rules/Tiles.h"

namespace zarn::table {

namespace {

bool isFalseOkeyIndex(int index) {
    return index == kFirstFalseOkey || index == kSecondFalseOkey;
}
bool isValidIndex(int index) {
    return index >= 0 && index < kTileCount;
}

}  // namespace

char colourLetter(int colour) {
    switch (colour) {
        case kBlack:
            return 'S';
        case kRed:
            return 'K';
        case kGreen:
            return 'Y';
        case kBlue:
            return 'M';
        default:
            return '?';
    }
}

TileFace okeyFaceFor(TileFace indicator) {
    // The colour stays and the value moves up by one: an indicator of 5 gives 6, and 13 gives 1,
    // as there is no 14.
    return {indicator.colour, indicator.value == 13 ? 1 : indicator.value + 1};
}

std::string tileNotFoundMessage(std::string_view code) {
    return "tasi bulamadik: " + std::string(code);
}

TileSet::TileSet() {
    for (int i = 0; i < kTileCount; ++i) {
        TileRecord& record = records[static_cast<std::size_t>(i)];
        if (i < kNumberedTileCount) {
            // Copies of a face lie 52 apart and share a picture: records 5 and 57 both get colour
            // 2, value 2 and picture 5.
            record.Colour = i % 4 + 1;
            record.Value = (i / 4) % 13 + 1;
            record.Picture = i % 52;
        } else {
            // Colour and Value keep their default 0, which marks a false okey.
            record.Picture = kFalseOkeyPicture;
        }
    }
}

int TileSet::TileAtSlot(int position) const {
    for (int i = 0; i < kTileCount; ++i) {
        if ((*this)[i].Position == position) {
            return i;
        }
    }
    return kNoTile;
}

// An empty place gives kNoTile, because the first record found there is accepted whatever its
// StackOrder.
int TileSet::TopOfPile(int position) const {
    int top = kNoTile;
    for (int i = 0; i < kTileCount; ++i) {
        const TileRecord& record = (*this)[i];
        // ">=" lets the higher index win a tie.
        if (record.Position == position && (top == kNoTile || record.StackOrder >= (*this)[top].StackOrder)) {
            top = i;
        }
    }
    return top;
}

bool TileSet::IsCovered(int index) const {
    const TileRecord& tile = (*this)[index];
    for (const TileRecord& other : records) {
        // The comparison is strict, so a tile doesn't cover itself, and of two tiles with equal
        // order neither counts as covered.
        if (other.Position == tile.Position && other.StackOrder > tile.StackOrder) {
            return true;
        }
    }
    return false;
}

std::optional<TileFace> TileSet::okeyFace() const {
    // A false okey (or nothing) as the indicator makes no okey: such a deal is malformed.
    if (IndicatorIndex < 0 || IndicatorIndex >= kNumberedTileCount) {
        return std::nullopt;
    }
    const TileRecord& indicator = (*this)[IndicatorIndex];
    return okeyFaceFor({indicator.Colour, indicator.Value});
}

bool TileSet::IsOkey(int index) const {
    // The index is checked first because operator[] throws when it is out of range. False okeys
    // are excluded by index, since they may carry the okey's face while SetFalseOkeyFaces is on.
    if (!isValidIndex(index) || isFalseOkeyIndex(index) || !(*this)[index].InHand) {
        return false;
    }
    const std::optional<TileFace> okey = okeyFace();
    const TileRecord& record = (*this)[index];
    return okey && record.Colour == okey->colour && record.Value == okey->value;
}

int TileSet::FindTileForCode(net::WireTile tile) const {
    const auto isFree = [this](int i) {
        const TileRecord& record = (*this)[i];
        return !record.InHand && !TilePosition::isIndicatorOrPile(record.Position);
    };
    if (tile.value == 0) {  // a false okey, whatever the colour digit says
        // Chosen by index and not by face, so the lookup also works while the false okeys carry
        // the okey's face.
        for (int i : {kFirstFalseOkey, kSecondFalseOkey}) {
            if (isFree(i)) {
                return i;
            }
        }
        return kNoTile;
    }
    for (int i = 0; i < kNumberedTileCount; ++i) {
        const TileRecord& record = (*this)[i];
        // The IndicatorIndex test protects the indicator before PlaceIndicator has moved it; until
        // then isFree alone would let it through.
        if (record.Colour == tile.colour && record.Value == tile.value && i != IndicatorIndex && isFree(i)) {
            return i;
        }
    }
    return kNoTile;
}

int TileSet::FindTileForCode(std::string_view code) const {
    const std::optional<net::WireTile> tile = net::parseTileCode(code);
    return tile ? FindTileForCode(*tile) : kNoTile;
}

std::vector<std::string> TileSet::tileDumpLines() const {
    std::vector<std::string> lines;
    lines.reserve(kTileCount);
    for (int i = 0; i < kTileCount; ++i) {
        const TileRecord& record = (*this)[i];
        lines.push_back("i:" + std::to_string(i) + " rengi:" + std::to_string(record.Colour) +
                        "sayisi:" + std::to_string(record.Value) + " benim:" + (record.InHand ? "1" : "0"));
    }
    return lines;
}

// Faces are compared as they stand in the records, so a false okey matches 0/0 only while
// SetFalseOkeyFaces is off.
int TileSet::FindTileInPile(net::WireTile tile, int position) const {
    int found = kNoTile;
    for (int i = 0; i < kTileCount; ++i) {
        const TileRecord& record = (*this)[i];
        if (record.Position == position && record.Colour == tile.colour && record.Value == tile.value &&
            record.StackOrder >= 0 && (found == kNoTile || record.StackOrder >= (*this)[found].StackOrder)) {
            found = i;
        }
    }
    return found;
}

void TileSet::SetFalseOkeyFaces(bool on) {
    // Without an okey, switching on also gives 0/0. With record 48 (colour 1, value 13) as
    // indicator, both false okeys become colour 1, value 1.
    const TileFace face = on ? okeyFace().value_or(TileFace{}) : TileFace{};
    for (int i : {kFirstFalseOkey, kSecondFalseOkey}) {
        (*this)[i].Colour = face.colour;
        (*this)[i].Value = face.value;
    }
}

// IndicatorIndex and the false okeys' faces are left alone. The indicator loses its place here, so
// PlaceIndicator has to come after this call, not before.
void TileSet::ClearBoard() {
    for (TileRecord& record : records) {
        record.InHand = false;
        record.Position = TilePosition::kNone;
        record.StackOrder = -1;
        record.FaceDown = false;
    }
}

void TileSet::PlaceIndicator() {
    if (isValidIndex(IndicatorIndex)) {
        (*this)[IndicatorIndex].Position = TilePosition::kIndicator;
    }
    SetFalseOkeyFaces(false);
}

void TileSet::ToggleFaceDown(int index) {
    TileRecord& record = (*this)[index];
    record.FaceDown = !record.FaceDown;
}

int TileSet::shownPicture(int index) const {
    const TileRecord& record = (*this)[index];
    return record.FaceDown ? kBlankPicture : record.Picture;
}

net::WireTile TileSet::wireTileOf(int index) const {
    const TileRecord& record = (*this)[index];
    return {record.Value, record.Colour};
}

std::string TileSet::FormatTileCode(int index) const {
    return net::formatTileCode(wireTileOf(index));
}

net::Rack TileSet::wireRack() const {
    // Slots without a tile stay empty.
    net::Rack rack;
    for (int slot = 0; slot < TilePosition::kSlotCount; ++slot) {
        const int index = TileAtSlot(slot);
        if (index != kNoTile) {
            rack[static_cast<std::size_t>(slot)] = wireTileOf(index);
        }
    }
    return rack;
}

std::string TileSet::RackString() const {
    return net::formatRackString(wireRack());
}

}  // namespace zarn::table
