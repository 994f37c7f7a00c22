// The scripted player's hand: drawing, taking, "Seri Diz", finishing and discarding with the mouse.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "e2e/Scenario.h"

namespace zarn::e2e {

// Plays a hand with the mouse, at most one click or drag per call, as step() calls it tick after
// tick. Each call reads the table state afresh and first looks for another player's finish, the
// end of the hand and the moment for the cut. In the player's own turn it draws or takes a tile,
// presses "Seri Diz", then finishes, tidies the rack once or discards. Drags register an
// expectation, so the next call comes only after the effect is seen. finishWith() lays out a
// finish tile by tile, with freeSlot() and moveTile() choosing and tracking the places.
void Player::playHand() {
    ui::Form1& table = p_.table();
    const table::TableState& state = table.session().table().state();
    if (p_.partnerRack().isVisible()) {
        // Another player finished: the partner rack window shows the winning rack.
        done.insert("saw another player's finish");
        shot("partner-rack", &table, &p_.partnerRack());
        click(p_.partnerRack().Button1);  // "Tamam"
        return;
    }
    // Both counters must pass their values from the start of the hand; a finish without its score
    // update keeps the hand open.
    if (w_.finishes > finishesAtStart_ && w_.scoreUpdates > scoresAtStart_) {
        done.insert("hand finished");
        shot("hand-end", &table);
        next(Step::PickSmiley);
        return;
    }
    // This happens once, because "saw the connection cut" stays in done. Waiting for another
    // seat's turn with no tile dragged keeps the cut out of the player's own moves.
    if (done.count("discarded") && !done.count("saw the connection cut") && current == Step::PlayHand &&
        state.playing() && state.TurnSeat != 1 && table.session().table().DraggedTile() == table::kNoTile) {
        // Mid-hand, after the player's first discard: the connection drops.
        trace("cutting the connection");
        // EnterAgain and StartAgain use this name to get back to the same table; the relay's
        // target stays as it is.
        returnTable_ = QStringLiteral("masa1");
        relay_.cut();
        next(Step::WaitCut);
        return;
    }
    if (w_.deals != dealsSeen_) {  // a new deal (the centre ran out): a fresh rack to tidy
        dealsSeen_ = w_.deals;
        rearrangedThisHand_ = false;
    }
    // Anything else is left for a later tick, which reads the state again.
    if (!state.playing() || state.TurnSeat != 1 || state.DrawPending ||
        table.session().table().DraggedTile() != table::kNoTile) {
        return;
    }
    const table::TileSet& tiles = table.session().table().tiles();
    if (tiles.IndicatorIndex == table::kNoTile) {
        return;
    }
    const net::WireTile indicator = faceOf(tiles, tiles.IndicatorIndex);
    rules::TileCounts hand;
    for (int i = 0; i < table::kTileCount; ++i) {
        // A hand tile that is not on a rack slot is not counted, so the totals of 14 and 15 below
        // also mean that the whole hand is on the rack.
        if (tiles[i].InHand && pos::isRackSlot(tiles[i].Position)) {
            hand.add(faceOf(tiles, i));
        }
    }
    // Phase 0 with 14 tiles is the time to draw; phase 1 with 15 is the time to finish or discard.
    if (state.TurnPhase == 0 && hand.total() == 14) {
        const int free = freeSlot({});
        const int leftTop = tiles.TopOfPile(pos::kLeftPile);
        bool take = false;
        if (leftTop != table::kNoTile) {
            rules::TileCounts withIt = hand;
            withIt.add(faceOf(tiles, leftTop));
            // The first discard on offer is taken whatever it is, so that the milestone is
            // reached. Later ones are taken only if the 15 tiles would then finish.
            take = !done.count("took a discard") ||
                   rules::findFinish(withIt, indicator, state.DoublesChosen).has_value();
        }
        if (take) {
            dragOnBoard(centreOf(pos::kLeftPile), centreOf(free));
            done.insert("took a discard");
            expectTurnPhase(1, "taking the left discard");
        } else {
            dragOnBoard(centreOf(pos::kCentre), centreOf(free));  // the centre pile's top picture
            done.insert("drew from the centre");
            expectTurnPhase(1, "drawing from the centre");
        }
        return;
    }
    if (state.TurnPhase != 1 || hand.total() != 15) {
        return;
    }
    // discards_ changes only when the player discards, so this runs once a turn. After the second
    // discard the values are 1 and 2: the click makes them equal until the third.
    if (seriDizAtDiscard_ != discards_) {
        // Every turn starts with "Seri Diz": the rack in groups, in one click.
        seriDizAtDiscard_ = discards_;
        // Counted before the click, so that a notice the click brings shows up as an increase.
        finishNoticesBefore_ = finishNotices();
        click(table.ArrangeGroupsButton);
        seriDizClock_.start();
        done.insert("arranged with Seri Diz");
        return;
    }
    if (!tableShotWithOkey_ && !screenshots_.isEmpty() && hand.contains(rules::okeyFor(indicator))) {
        // The board in the player's turn with an okey on the arranged rack: its mark, the okey's
        // name and the turn clock all show, once the tiles have come to rest.
        if (seriDizClock_.elapsed() < ui::TileSlide::kDurationMs + 60) {
            return;
        }
        tableShotWithOkey_ = true;
        shot("table", &p_.table());
    }
    if (const std::optional<rules::FinishPlan> plan =
            rules::findFinish(hand, indicator, state.DoublesChosen)) {
        // A new notice since the click means the rack is already laid out. This way is tried once;
        // any other finish is laid out by finishWith().
        if (finishNotices() > finishNoticesBefore_ && !seriDizFinishTried_) {
            // "Seri Diz" laid the finish out: the tile at the end of the upper row goes on the centre.
            seriDizFinishTried_ = true;
            dragOnBoard(centreOf(rules::kFinishingSlot), centreOf(pos::kCentre));
            done.insert("finished the hand");
            done.insert("finished from Seri Diz's layout");
            finishedItself = true;
            expect("finishing from Seri Diz's layout", [this] { return w_.finishes > finishesAtStart_; });
            return;
        }
        finishWith(*plan);
        return;
    }
    if (!rearrangedThisHand_) {
        // Tidy the rack: the leftmost tile of the upper row moves to a free slot of the lower row.
        for (int s = 0; s < pos::kSlotCount; ++s) {
            if (tiles.TileAtSlot(s) != table::kNoTile) {
                // The search starts at the lower row and wraps to the upper one if the lower is
                // full.
                const int to = freeSlot({}, pos::kRowLength);
                const int record = tiles.TileAtSlot(s);
                dragOnBoard(centreOf(s), centreOf(to));
                expect("rearranging the rack",
                       [this, record, to] { return p_.session().table().tiles()[record].Position == to; });
                done.insert("rearranged the rack");
                rearrangedThisHand_ = true;
                return;
            }
        }
    }
    // Discard the least useful tile onto the own pile.
    const net::WireTile okey = rules::okeyFor(indicator);
    const net::WireTile throwAway = server::BotBrain::leastUseful(hand, okey, state.DoublesChosen);
    for (int s = 0; s < pos::kSlotCount; ++s) {
        const int record = tiles.TileAtSlot(s);
        // Compares faces, so of two equal tiles the one in the lower slot goes.
        if (record != table::kNoTile && faceOf(tiles, record) == throwAway) {
            dragOnBoard(centreOf(s), centreOf(pos::kOwnPile));
            done.insert("discarded");
            expect("discarding", [this] { return p_.session().table().state().TurnSeat != 1; });
            // The third discard is the fallback for the table picture when no okey has come up.
            // The increment also makes the next turn press "Seri Diz" again.
            if (++discards_ == 3 && !tableShotWithOkey_) {
                shot("table", &p_.table());
            }
            return;
        }
    }
    fail("the tile to discard is not on the rack");
}

// Makes one move per call. playHand() works out the plan again each time, and the drop on the
// centre comes only when every planned slot holds its tile.
void Player::finishWith(const rules::FinishPlan& plan) {
    const table::TileSet& tiles = p_.session().table().tiles();
    net::Rack want = plan.rack;
    // The finishing tile joins the layout at its own slot, where it waits until the final drag.
    want[static_cast<std::size_t>(plan.slot)] = plan.tile;
    std::vector<int> planned;
    for (int s = 0; s < pos::kSlotCount; ++s) {
        if (want[static_cast<std::size_t>(s)]) {
            planned.push_back(s);
        }
    }
    const auto fits = [&](int s) {
        const int record = tiles.TileAtSlot(s);
        return record != table::kNoTile && want[static_cast<std::size_t>(s)] &&
               faceOf(tiles, record) == *want[static_cast<std::size_t>(s)];
    };
    for (const int s : planned) {
        if (fits(s)) {
            continue;
        }
        const int occupant = tiles.TileAtSlot(s);
        if (occupant != table::kNoTile) {
            // A wrong tile goes outside the planned slots so that it blocks none of them. If slots
            // 0 to 2 are planned and 1 holds a stranger, this call clears slot 1 and a later one
            // fills it.
            moveTile(s, freeSlot(planned));
            return;
        }
        for (int from = 0; from < pos::kSlotCount; ++from) {
            const int record = tiles.TileAtSlot(from);
            if (record != table::kNoTile && faceOf(tiles, record) == *want[static_cast<std::size_t>(s)] &&
                !fits(from)) {
                moveTile(from, s);
                return;
            }
        }
        fail("no tile on the rack for the planned finish");
        return;
    }
    dragOnBoard(centreOf(plan.slot), centreOf(pos::kCentre));
    done.insert("finished the hand");
    finishedItself = true;
    expect("finishing", [this] { return w_.finishes > finishesAtStart_; });
}

void Player::moveTile(int from, int to) {
    // Read before the drag, while the tile is still in its old slot.
    const int record = p_.session().table().tiles().TileAtSlot(from);
    dragOnBoard(centreOf(from), centreOf(to));
    expect("laying out the finish",
           [this, record, to] { return p_.session().table().tiles()[record].Position == to; });
}

// Looks from first onwards and wraps: with 5 slots and first 3 the order is 3, 4, 0, 1, 2. The
// result is 0 when nothing is free too, so callers count on a free slot.
int Player::freeSlot(const std::vector<int>& avoid, int first) const {
    const table::TileSet& tiles = p_.session().table().tiles();
    for (int i = 0; i < pos::kSlotCount; ++i) {
        const int s = (first + i) % pos::kSlotCount;
        if (tiles.TileAtSlot(s) == table::kNoTile &&
            std::find(avoid.begin(), avoid.end(), s) == avoid.end()) {
            return s;
        }
    }
    return 0;
}

// Counts tiles in hand wherever they lie, unlike playHand(), which wants them on the rack.
int Player::handSize() const {
    int n = 0;
    for (const table::TileRecord& r : p_.session().table().tiles().records) {
        n += r.InHand ? 1 : 0;
    }
    return n;
}

QPoint Player::centreOf(int place) {
    // Computed on the first call and kept. Rack slots and piles share this one index, so both work
    // as drag ends.
    static const table::BoardGeometry geometry = table::BoardGeometry::layout();
    const table::PlaceRect& r = geometry.places[static_cast<std::size_t>(place)];
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace zarn::e2e
