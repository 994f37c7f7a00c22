// The server's tile moves ("p"): the answer to the user's own draw, a throw the server makes for
// the user, and what the other players do, dispatched by the move's kind.
#include <array>
#include <string>
#include <utility>

#include "net/Cp1254.h"
#include "table/TableLogic.h"

namespace zarn::table {

namespace {

// Discard place of each relative seat (1..4): the place on that player's right.
constexpr int pileOf(int relativeSeat) {
    return TilePosition::kOwnPile + relativeSeat - 1;
}
// The place each relative seat takes from: the pile of the seat before it.
constexpr int takePileOf(int relativeSeat) {
    return relativeSeat == 1 ? TilePosition::kLeftPile : pileOf(relativeSeat - 1);
}

constexpr int kFullCentre = 48;  // the centre pile of a hand that is played again

}  // namespace

void TableLogic::onTileMove(const net::TileMove& m) {
    using net::MoveKind;
    if (state_.TurnSeat == 1) {
        if (state_.TurnPhase == TurnPhases::kDraw && m.kind != MoveKind::ShowIndicator) {
            if (!userDrew(m.tile)) {
                changed();  // the centre ran out: the hand is played again
                return;
            }
        } else if (state_.TurnPhase == TurnPhases::kDiscard && m.kind == MoveKind::Discard) {
            discardedForUser(m.tile);  // the user's time ran out: the server threw for the user
        } else if (state_.TurnPhase == TurnPhases::kDiscard && m.kind == MoveKind::Finish) {
            userFinished(m);
        } else if (state_.TurnPhase == TurnPhases::kOthersTurn) {
            state_.TurnSeat = 2;  // the server confirms the user's throw
            ShowTurn(2);
        }
    } else if (state_.TurnSeat >= 2 && state_.TurnSeat <= 4) {
        const int seat = state_.TurnSeat;
        switch (m.kind) {
            case MoveKind::Draw:
                otherDrew();
                break;
            case MoveKind::Take:
                otherTook(seat, m.tile);
                break;
            case MoveKind::Discard:
                otherThrew(seat, m.tile);
                break;
            case MoveKind::Finish:
                otherFinished(seat, m);
                break;
            case MoveKind::ShowIndicator:
                indicatorShown(seat);
                break;
        }
    }
    if (state_.DoublesChosen) {
        UpdateDiscardHints();
    }
    changed();
}

bool TableLogic::userDrew(const std::optional<net::WireTile>& tile) {
    // The answer to the user's centre draw names the drawn tile.
    state_.DrawPending = false;
    setCentreCount(state_.CentreCount - 1);
    if (state_.CentreCount == 0) {
        notice("Masada taş kalmadı. Bu el yeniden oynanacak!");
        centreRanOut();
        state_.TurnPhase = TurnPhases::kDiscard;
        setCentreCount(kFullCentre);
        return false;
    }
    const int index = tile ? tiles_.FindTileForCode(*tile) : kNoTile;
    if (index == kNoTile) {
        tileNotFound(tile.value_or(net::WireTile{}));
    } else {
        // A drawn tile never lands on another: if its slot was taken meanwhile, the first free
        // slot takes it.
        int target = state_.DrawSlot;
        if (!TilePosition::isRackSlot(target) || tiles_.TileAtSlot(target) != kNoTile) {
            target = kNoTile;
            for (int s = 0; s < TilePosition::kSlotCount && target == kNoTile; ++s) {
                if (tiles_.TileAtSlot(s) == kNoTile) {
                    target = s;
                }
            }
        }
        if (target != kNoTile) {
            PlaceTile(index, target);
        }
        tiles_[index].InHand = true;
    }
    state_.TurnPhase = TurnPhases::kDiscard;
    return true;
}

void TableLogic::userFinished(const net::TileMove& m) {
    host_.playSound(app::GameSound::Finish);
    if (m.rack) {
        hands_.finished(text::utf8(board_.names[0]), *m.rack, m.slot);
    }
    ClearBoard();
}

void TableLogic::discardedForUser(const std::optional<net::WireTile>& tile) {
    // The rack tile with that face goes onto the user's pile; one being dragged is let go first.
    int index = kNoTile;
    for (int i = 0; tile && i < kTileCount && index == kNoTile; ++i) {
        const TileRecord& r = tiles_[i];
        if (r.InHand && TilePosition::isRackSlot(r.Position) && r.Colour == tile->colour &&
            r.Value == tile->value) {
            index = i;
        }
    }
    if (index != kNoTile) {
        if (draggedTile_ == index) {
            draggedTile_ = kNoTile;
            dragAt_.reset();
        }
        const int top = tiles_.TopOfPile(TilePosition::kOwnPile);
        tiles_[index].StackOrder = top == kNoTile ? 0 : tiles_[top].StackOrder + 1;
        tiles_[index].FaceDown = false;
        tiles_[index].InHand = false;
        PlaceTile(index, TilePosition::kOwnPile);
    } else {
        tileNotFound(tile.value_or(net::WireTile{}));
    }
    state_.TurnSeat = 2;
    ShowTurn(2);
}

void TableLogic::otherDrew() {
    setCentreCount(state_.CentreCount - 1);
    if (state_.CentreCount <= 0) {
        notice("Masada taş kalmadı. Bu el yeniden oynanacak!");
        centreRanOut();
        setCentreCount(kFullCentre);
    }
}

void TableLogic::otherTook(int seat, const std::optional<net::WireTile>& tile) {
    if (!tile) {
        return;
    }
    const int index = tiles_.FindTileInPile(*tile, takePileOf(seat));
    if (index != kNoTile) {
        tiles_[index].StackOrder = 0;
        tiles_[index].Position = TilePosition::kNone;
    }
}

void TableLogic::otherThrew(int seat, const std::optional<net::WireTile>& tile) {
    const int pile = pileOf(seat);
    const int top = tiles_.TopOfPile(pile);
    const int index = tile ? tiles_.FindTileForCode(*tile) : kNoTile;
    if (index == kNoTile) {
        tileNotFound(tile.value_or(net::WireTile{}));
    } else {
        tiles_[index].StackOrder = top == kNoTile ? 0 : tiles_[top].StackOrder + 1;
        PlaceTile(index, pile);
    }
    state_.TurnSeat = seat == 4 ? 1 : seat + 1;
    if (state_.TurnSeat == 1) {
        state_.TurnPhase = TurnPhases::kDraw;
    }
    ShowTurn(state_.TurnSeat);
}

void TableLogic::otherFinished(int seat, const net::TileMove& m) {
    host_.playSound(app::GameSound::Finish);
    const std::string& name = board_.names[static_cast<std::size_t>(seat - 1)];
    std::string caption = text::wire("Istaka - [") + name + "]";
    if (m.rack) {
        hands_.finished(text::utf8(name), *m.rack, m.slot);
        ShowRackWindow(std::move(caption), *m.rack, m.slot);
    }
    ClearBoard();
}

void TableLogic::indicatorShown(int seat) {
    transcript_.AddNotice(
        "\"" + board_.names[static_cast<std::size_t>(seat - 1)] + text::wire("\" gösterge yaptı."),
        chat::kNormalText);
    if (state_.GameState >= 1) {
        takeIndicatorPoints(AbsoluteSeat(seat));
    }
}

void TableLogic::takeIndicatorPoints(int shower) {
    if (state_.PairedGame) {
        const bool firstPair = shower == 1 || shower == 3;
        for (int seat : firstPair ? std::array<int, 2>{2, 4} : std::array<int, 2>{1, 3}) {
            state_.Scores[static_cast<std::size_t>(seat - 1)] -= 1;
        }
    } else {
        for (int seat = 1; seat <= 4; ++seat) {
            if (seat != shower) {
                state_.Scores[static_cast<std::size_t>(seat - 1)] -= 1;
            }
        }
    }
    ShowScores();
}

}  // namespace zarn::table
