// What the user does with tiles: picking up, dragging, dropping (rearranging, taking the left
// discard, discarding, finishing, showing the indicator) and drawing from the centre pile.
#include <algorithm>
#include <vector>

#include "net/Cp1254.h"
#include "rules/HandEvaluation.h"
#include "table/TableLogic.h"

namespace zarn::table {

bool TableLogic::CanPick(int position) const {
    // Only the type of the source and the turn phase count here. On another player's turn the
    // phase is neither draw nor discard, so both draw sources are refused while rack tiles can
    // still be picked up and moved.
    if (position >= TilePosition::kIndicator && position <= TilePosition::kOppositePile) {
        return false;
    }
    if (position == TilePosition::kCentre || position == TilePosition::kLeftPile) {
        return state_.TurnPhase == TurnPhases::kDraw;
    }
    return true;
}

// Judges a place by its kind and the phase, not by whose turn it is. A slot counts as free only
// when no record lies on it, and a dragged tile keeps its Position until the drop. Letting go over
// its own slot is therefore refused and ends in returnDraggedTile.
bool TableLogic::CanDrop(int place) const {
    bool allowed = false;
    if (place == TilePosition::kOwnPile) {
        allowed = state_.TurnPhase == TurnPhases::kDiscard;
    } else if (place == TilePosition::kRightPile || place == TilePosition::kOppositePile ||
               place == TilePosition::kLeftPile) {
        allowed = false;
    } else if (place == TilePosition::kCentre) {
        allowed = state_.TurnPhase == TurnPhases::kDiscard;
    } else if (place == TilePosition::kIndicator) {
        // No phase or turn is tested here. Image1MouseUp makes the full check, so that a wrong
        // attempt gets a notice and not just a silent return to the rack.
        allowed = draggedTile_ != kNoTile && TilePosition::isRackSlot(tiles_[draggedTile_].Position);
    } else if (TilePosition::isRackSlot(place)) {
        allowed = tiles_.TileAtSlot(place) == kNoTile;
    }
    // A face-down tile only moves between rack slots.
    if (allowed && draggedTile_ != kNoTile && tiles_[draggedTile_].FaceDown) {
        allowed = TilePosition::isRackSlot(place);
    }
    return allowed;
}

// Stricter than CanDrop: it also looks at the turn, runs the finishing check and compares the tile
// with the indicator. A tile that can only be moved about the rack gives no target at all.
TableLogic::DropTargets TableLogic::dropTargets() {
    DropTargets targets;
    // While a draw waits for its answer the turn counts as not usable, so no target is offered.
    const bool myTurn = state_.TurnSeat == 1 && !state_.DrawPending;
    if (draggingPile_) {
        targets.rack = myTurn && state_.TurnPhase == TurnPhases::kDraw;
        return targets;
    }
    if (draggedTile_ == kNoTile) {
        return targets;
    }
    const TileRecord& r = tiles_[draggedTile_];
    if (r.Position == TilePosition::kLeftPile) {
        targets.rack = myTurn && state_.TurnPhase == TurnPhases::kDraw;
        return targets;
    }
    if (!TilePosition::isRackSlot(r.Position) || r.FaceDown || !myTurn) {
        return targets;
    }
    targets.ownPile = state_.TurnPhase == TurnPhases::kDiscard;
    targets.centre = state_.TurnPhase == TurnPhases::kDiscard &&
                     EvaluateFinish(tiles_, draggedTile_, state_.DoublesChosen).kind != FinishKind::None;
    const int indicator = tiles_.IndicatorIndex;
    // Showing the indicator does not depend on the phase. It needs the user's turn, the unused
    // right to show, and a tile equal in both colour and value.
    targets.indicator = state_.MayShowIndicator && indicator != kNoTile &&
                        r.Colour == tiles_[indicator].Colour && r.Value == tiles_[indicator].Value;
    return targets;
}

void TableLogic::Image1MouseDown(MouseButton button, Point at) {
    if (state_.DrawPending || state_.GameState == -1) {
        return;
    }
    if (button == MouseButton::Other) {
        return;
    }
    if (button == MouseButton::Left) {
        // A new left press forgets the earlier tile first, so a press that hits nothing cannot
        // leave an old one to be dropped by the next mouse-up.
        draggedTile_ = kNoTile;
        if (state_.TurnSeat == 0) {
            prompts_.showMessage("Oyun daha başlamadı!");
            return;
        }
    }
    // The first uncovered tile, in record order, whose place holds the pointer.
    for (int i = 0; i < kTileCount; ++i) {
        const TileRecord& r = tiles_[i];
        // The kNone test has to come first: only a record that has a place may index the geometry.
        if (r.Position == TilePosition::kNone || tiles_.IsCovered(i) ||
            !geometry_.places[static_cast<std::size_t>(r.Position)].contains(at)) {
            continue;
        }
        if (button == MouseButton::Right) {
            // Turning a tile over works in any phase and starts no drag; tiles outside the rack
            // ignore it.
            if (TilePosition::isRackSlot(r.Position)) {
                tiles_.ToggleFaceDown(i);
                changed();
            }
        } else if (CanPick(r.Position)) {
            draggedTile_ = i;
            dragAt_ = at;
            raisedAt_[static_cast<std::size_t>(i)] = ++raiseCounter_;
            changed();
        }
        // The first hit ends the search even when it may not be picked up, so the press never
        // passes through to another tile.
        return;
    }
}

void TableLogic::FollowPointer(Point at) {
    // Serves both kinds of drag. A pile drag has no picture position until the first call here,
    // since Image12MouseDown gets no point.
    if (draggingPile_ || draggedTile_ != kNoTile) {
        dragAt_ = at;
        changed();
    }
}

void TableLogic::returnDraggedTile(int from) {
    if (from != TilePosition::kNone) {
        // The Position is usually unchanged at this stage; placing the tile again also gives it a
        // new raise number, which brings its picture to the front.
        PlaceTile(draggedTile_, from);
    }
    draggedTile_ = kNoTile;
    dragAt_.reset();
    changed();
}

int TableLogic::placeAt(Point at) const {
    const int place = geometry_.placeAt(at);
    // Being outside the board's places and being refused by CanDrop give the same -1, so the
    // caller sends the tile back in both cases.
    return place >= 0 && CanDrop(place) ? place : -1;
}

// Settles the drag in three stages: refused drops go back, indicator shows are handled on their
// own, and other moves pass the phase switch before PlaceTile. Commands are sent and flags changed
// before the tile moves, because those steps still need its old position.
void TableLogic::Image1MouseUp(Point at) {
    if (draggedTile_ == kNoTile) {
        return;
    }
    const int tile = draggedTile_;
    const int from = tiles_[tile].Position;
    const int target = placeAt(at);
    if (target == -1) {
        returnDraggedTile(from);
        return;
    }
    const net::WireTile wireTile = tiles_.wireTileOf(tile);

    // Showing the indicator never uses the tile up: whether the show is accepted or not, it
    // returns to its slot.
    if (from < TilePosition::kCentre && target == TilePosition::kIndicator) {
        const int indicator = tiles_.IndicatorIndex;
        if (state_.MayShowIndicator && state_.TurnSeat == 1 && indicator != kNoTile &&
            tiles_[tile].Colour == tiles_[indicator].Colour &&
            tiles_[tile].Value == tiles_[indicator].Value) {
            notice("* Gösterge yapıldı. *");
            if (state_.GameState >= 1) {
                takeIndicatorPoints(state_.GameState);
            }
            // One show per hand: the right comes back only when ApplyDeal lays out the next deal.
            state_.MayShowIndicator = false;
            if (const auto line = net::indicatorCommand(wireTile)) {
                host_.sendCommand(*line);
            }
        } else {
            notice("* Gösterge yapamazsınız! *");
        }
        returnDraggedTile(from);
        return;
    }

    // Moves within the rack skip the switch, so the user can sort tiles at any time without a
    // command being sent.
    if (from >= TilePosition::kCentre || target >= TilePosition::kCentre) {
        switch (state_.TurnPhase) {
            case TurnPhases::kDraw:
                // Taking the left-hand neighbour's discard into a free slot.
                if (from == TilePosition::kLeftPile && TilePosition::isRackSlot(target)) {
                    state_.MayShowIndicator = false;
                    // The tile leaves its pile, so it must no longer carry a pile order; orders on
                    // a pile start at 0.
                    tiles_[tile].StackOrder = -1;
                    if (const auto line = net::takeCommand(wireTile)) {
                        host_.sendCommand(*line);
                    }
                    state_.TurnPhase = TurnPhases::kDiscard;
                    tiles_[tile].InHand = true;
                }
                break;
            case TurnPhases::kDiscard:
                if (target == TilePosition::kOwnPile) {
                    // The top is looked up while the tile is still in the rack, otherwise it could
                    // find itself. With a top of order 2 the new tile gets 3; on an empty pile it
                    // gets 0.
                    const int top = tiles_.TopOfPile(TilePosition::kOwnPile);
                    tiles_[tile].StackOrder = top == kNoTile ? 0 : tiles_[top].StackOrder + 1;
                    if (const auto line = net::discardCommand(wireTile)) {
                        host_.sendCommand(*line);
                    }
                    // The phase changes at once, without waiting for an answer, so a second
                    // discard is already refused.
                    state_.TurnPhase = TurnPhases::kOthersTurn;
                    tiles_[tile].InHand = false;
                } else if (target == TilePosition::kCentre) {
                    if (EvaluateFinish(tiles_, tile, state_.DoublesChosen).kind != FinishKind::None) {
                        // The tile's Position is still `from` while the rack is written out, and
                        // `from` tells which slot the finishing tile came from.
                        if (const auto line = net::finishCommand(wireTile, tiles_.wireRack(), from)) {
                            host_.sendCommand(*line);
                        }
                        tiles_[tile].InHand = false;
                        // The picture stays where it was dropped, over the centre pile.
                        draggedTile_ = kNoTile;
                        dragAt_.reset();
                        // This path returns without PlaceTile, so the record keeps its rack slot
                        // and only the picture lies elsewhere. ClearBoard resets the finishing
                        // tile; until then CanArrange refuses.
                        finishingTile_ = tile;
                        finishingAt_ = at;
                        changed();
                        return;
                    }
                    notice("* Malesef okey değil! *");
                    returnDraggedTile(from);
                    return;
                }
                break;
            default:
                break;
        }
    }
    PlaceTile(tile, target);
    draggedTile_ = kNoTile;
    dragAt_.reset();
    changed();
}

bool TableLogic::CanArrange() const {
    // The indicator is required because ArrangeRack uses its index to read the face it hands to
    // the arranging rules.
    if (draggedTile_ != kNoTile || draggingPile_ || finishingTile_ != kNoTile ||
        tiles_.IndicatorIndex == kNoTile) {
        return false;
    }
    for (int slot = 0; slot < TilePosition::kSlotCount; ++slot) {
        if (tiles_.TileAtSlot(slot) != kNoTile) {
            return true;
        }
    }
    return false;
}

bool TableLogic::ArrangeRack(rules::ArrangeKind kind) {
    if (!CanArrange()) {
        return false;
    }
    // The two lists run in parallel: faces[k] is the face of records[k]. The rules work on faces
    // alone, and the index k leads back to the record.
    std::vector<int> records;
    std::vector<net::WireTile> faces;
    for (int i = 0; i < kTileCount; ++i) {
        if (TilePosition::isRackSlot(tiles_[i].Position)) {
            records.push_back(i);
            faces.push_back(tiles_.wireTileOf(i));
        }
    }
    const rules::Arrangement layout =
        rules::arrangeRack(faces, tiles_.wireTileOf(tiles_.IndicatorIndex), kind);
    // Each slot of the layout takes a record with that face; of two equal tiles, the one that lies
    // there already stays, so as few pictures as possible move.
    std::vector<bool> placed(records.size(), false);
    std::vector<std::pair<int, int>> moves;  // record, slot
    // Pass 0 fixes tiles that already lie right, pass 1 fills the rest. Say equal tiles lie in
    // slots 3 and 8 and the layout wants that face in 0 and 8: pass 0 keeps the one in 8, pass 1
    // moves the other to 0. With one pass, slot 0 might take the tile from 8 and both would move.
    for (int pass = 0; pass < 2; ++pass) {
        for (int slot = 0; slot < TilePosition::kSlotCount; ++slot) {
            const auto& face = layout.rack[static_cast<std::size_t>(slot)];
            const bool slotTaken =
                std::any_of(moves.begin(), moves.end(), [slot](const auto& m) { return m.second == slot; });
            if (!face || slotTaken) {
                continue;
            }
            for (std::size_t k = 0; k < records.size(); ++k) {
                if (!placed[k] && faces[k] == *face && (pass == 1 || tiles_[records[k]].Position == slot)) {
                    placed[k] = true;
                    moves.emplace_back(records[k], slot);
                    break;
                }
            }
        }
    }
    if (moves.size() != records.size()) {
        return false;  // the layout lost a tile: keep the rack as it is
    }
    // The whole list is settled before the first tile moves, so it does not matter that two
    // records may share a slot for a moment.
    for (const auto& [record, slot] : moves) {
        if (tiles_[record].Position != slot) {
            PlaceTile(record, slot);
        }
    }
    // The hint appears only when the user could throw the finishing tile now. Once doubles are
    // chosen a layout by groups no longer finishes, so only the pairs kind counts then.
    const bool mayFinish = state_.TurnSeat == 1 && state_.TurnPhase == TurnPhases::kDiscard &&
                           !state_.DrawPending &&
                           (kind == rules::ArrangeKind::Pairs || !state_.DoublesChosen);
    if (layout.finishing && mayFinish) {
        notice("* Eliniz bitiyor: üst sıranın sağ ucundaki taşı ortaya bırakın. *");
    }
    changed();
    return true;
}

void TableLogic::Image12MouseDown(MouseButton button) {
    if (button != MouseButton::Left || state_.DrawPending) {
        return;
    }
    if (state_.TurnSeat == 0) {
        prompts_.showMessage("Oyun daha başlamadı!");
        return;
    }
    if (state_.TurnPhase != TurnPhases::kDraw) {
        return;
    }
    draggingPile_ = true;
    changed();
}

void TableLogic::Image12MouseUp(Point at) {
    if (!draggingPile_) {
        return;
    }
    // The drag ends before anything is checked, so no early return leaves the pile hanging on the
    // pointer.
    draggingPile_ = false;
    dragAt_.reset();
    if (state_.TurnPhase != TurnPhases::kDraw) {
        changed();  // the turn moved on while the pile was dragged: it just goes back
        return;
    }
    // The drawn tile is not known yet. DrawSlot remembers where it should go, and -1 means the
    // drop hit no free slot, in which case nothing is sent and the user may try again.
    state_.DrawSlot = -1;
    const int slot = geometry_.slotAt(at);
    if (slot != -1 && CanDrop(slot)) {
        state_.DrawSlot = slot;
    }
    if (state_.DrawSlot != -1) {
        // From here until the flag is cleared, both mouse-down handlers refuse to start a drag, so
        // a second draw cannot be asked for.
        state_.DrawPending = true;
        state_.MayShowIndicator = false;
        if (const auto line = net::drawCommand()) {
            host_.sendCommand(*line);
        }
    }
    changed();
}

}  // namespace zarn::table
