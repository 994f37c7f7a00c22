// Seats, turns and the server's game messages, fed as real lines through the real dispatcher.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/FakeTable.h"

namespace zarn::table {
namespace {

using zarn::testing::TableFixture;

int indexOf(int colour, int value, int copy = 0) {
    return (value - 1) * 4 + (colour - 1) + 52 * copy;
}

// The middle of a place of the board.
Point middleOf(int place) {
    static const BoardGeometry geometry = BoardGeometry::layout();
    const PlaceRect& r = geometry.places[static_cast<std::size_t>(place)];
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(TableSeats, GameStartLaysTheSeatsOutAroundTheUser) {
    struct Case {
        int seat;
        std::array<const char*, 4> labels;  // Label4..Label7
        int turnSeat;
        int turnPhase;
    };
    for (const Case& c : {Case{1, {"a", "b", "c", "d"}, 1, 1}, Case{2, {"b", "c", "d", "a"}, 4, 2},
                          Case{3, {"c", "d", "a", "b"}, 3, 2}, Case{4, {"d", "a", "b", "c"}, 2, 2}}) {
        SCOPED_TRACE(c.seat);
        TableFixture f;
        f.line("o " + std::to_string(c.seat) + " 030");
        f.line("k a b c d 1500 1600 1700 1800 1 2 3 4");
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(f.logic.board().names[r], c.labels[r]);
        }
        EXPECT_EQ(f.logic.state().TurnSeat, c.turnSeat);
        EXPECT_EQ(f.logic.board().turnMarker, c.turnSeat);
        EXPECT_EQ(f.logic.state().TurnPhase, c.turnPhase);
        EXPECT_EQ(f.host.alerts, c.turnSeat == 1 ? 1 : 0);
        EXPECT_EQ(f.logic.board().centreCount, "48");
        EXPECT_FALSE(f.logic.board().startVisible);
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(f.logic.RelativeSeat(f.logic.AbsoluteSeat(r)), r);
        }
    }
}

TEST(TableSeats, RatingColourBoundaries) {
    struct Case {
        int rating;
        RatingColour colour;
    };
    for (const Case& c :
         {Case{1499, RatingColour::Black}, Case{1500, RatingColour::Yellow}, Case{1899, RatingColour::Yellow},
          Case{1900, RatingColour::Blue}, Case{2299, RatingColour::Blue}, Case{2300, RatingColour::White}}) {
        EXPECT_EQ(ratingColour(c.rating), c.colour) << c.rating;
    }
    TableFixture f;
    f.line("o 1 030");
    f.line("k a b c d 1499 1900 2300 1500 1 2 3 4");
    EXPECT_EQ(f.logic.board().ratings[0], "(1499)");
    EXPECT_EQ(f.logic.board().ratingColours[2], RatingColour::White);
}

TEST(TableSeats, SeatRepliesAndTheirNotices) {
    struct Case {
        const char* line;
        int gameState;
        bool paired;
        int startPoints;
        bool showRack;
        const char* notice;
    };
    for (const Case& c :
         {Case{"o 2 021", 2, false, 11, true,
               "2. ıstakanın başına oturduk. Puanlar 11'den düşülecek ve puanlı oyun oynanacak."},
          Case{"o 4 130", 4, true, 21, false,
               "4. ıstakanın başına oturduk. Puanlar 21'den düşülecek ve eşli oyun oynanacak."},
          Case{"o 3 011", 3, false, 7, true,
               "3. ıstakanın başına oturduk. Puanlar 7'den düşülecek ve puanlı oyun oynanacak."}}) {
        SCOPED_TRACE(c.line);
        TableFixture f;
        f.line(c.line);
        EXPECT_EQ(f.logic.state().GameState, c.gameState);
        EXPECT_EQ(f.logic.state().PairedGame, c.paired);
        EXPECT_EQ(f.logic.state().StartPoints, c.startPoints);
        EXPECT_EQ(f.logic.state().ShowRackAllowed, c.showRack);
        EXPECT_EQ(f.logic.state().Scores,
                  (std::array<int, 4>{c.startPoints, c.startPoints, c.startPoints, c.startPoints}));
        EXPECT_EQ(f.transcript.last(), c.notice);
        EXPECT_FALSE(f.logic.board().startVisible);
        EXPECT_EQ(f.host.privateSenderCleared, 1);
    }
    TableFixture full;
    full.line("o 0 ali veli can ece");
    EXPECT_EQ(full.prompts.messages,
              std::vector<std::string>{"Masa dolu! Şu anda ali, veli, can ve ece oyun oynuyor."});
    EXPECT_EQ(full.logic.state().GameState, -1);
    EXPECT_TRUE(full.logic.board().startVisible);
}

TEST(TableSeats, StartSendsTheCharacterAndTheAdvancedToken) {
    TableFixture f;
    f.token = {0x01, 0xff, 0x00, 0x10};  // as the login left it
    f.logic.Button1Click();
    f.character = 7;
    f.logic.Button1Click();
    // Each start adds the addends 1d 53 8b c7 byte by byte, modulo 256.
    EXPECT_EQ(f.host.sent, (std::vector<std::string>{"o 21 1e528bd7\n", "o 7 3ba5169e\n"}));
    EXPECT_EQ(f.logic.state().GameState, -1);
}

TEST(TableSeats, LeavingPlayersAndStandingUp) {
    TableFixture f;
    f.line("k ali veli can ece 1 2 3 4 0 0 0 0");  // not seated: GameState stays -1
    for (const char* ignored : {"c 0", "c 1", "c ali", "c "}) {
        f.line(ignored);
    }
    EXPECT_TRUE(f.host.removed.empty());
    f.line("c can");
    EXPECT_EQ(f.transcript.last(), "1:can masadan ayrıldı.");
    EXPECT_EQ(f.host.removed, std::vector<std::string>{"can"});
    EXPECT_EQ(f.logic.board().names[2], "");
    EXPECT_TRUE(f.logic.board().startVisible);

    // "Kalk" while playing asks; No changes nothing, Yes stands up and shows the lobby.
    f.line("o 1 030");
    f.prompts.yesNoAnswers = {false, true};
    f.logic.Button2Click();
    EXPECT_TRUE(f.host.sent.empty());
    f.logic.Button2Click();
    EXPECT_EQ(f.prompts.questions.size(), 2u);
    EXPECT_EQ(f.prompts.questions[0], "Onaylayınız|Masadan kalkmak istediğinizden emin misiniz?");
    EXPECT_EQ(f.host.sent, std::vector<std::string>{"c \n"});
    EXPECT_EQ(f.host.lobbyShown, 1);
    EXPECT_EQ(f.host.userListCleared, 1);
    EXPECT_EQ(f.host.headerHidden, 1);
    EXPECT_EQ(f.transcript.last(), "(cleared)");
    EXPECT_TRUE(f.logic.board().startVisible);
}

// A hand as a server sends it, from the seat reply to the scores, checked after each line.
TEST(TableHand, RecordedHandFromSeatToScores) {
    TableFixture f;
    f.line("o 3 030");  // seat 3, points game from 21
    f.line("k ali veli can ece 1500 1600 1700 1800 1 2 3 4");
    EXPECT_EQ(f.logic.state().TurnSeat, 3);  // seat 1 starts and sits opposite

    // Indicator black 1 (so black 2 is the okey); fourteen tiles, one of them the other black 1.
    f.line(
        "t 011"
        "011021031041051061071081091101111121131000");
    const TileSet& t = f.logic.tiles();
    EXPECT_EQ(t.IndicatorIndex, indexOf(kBlack, 1));
    EXPECT_EQ(t[indexOf(kBlack, 1)].Position, TilePosition::kIndicator);
    // The hand lies in record order: first copies, then the other black 1, the false okey last.
    EXPECT_EQ(t[indexOf(kBlack, 2)].Position, 0);
    EXPECT_EQ(t[indexOf(kBlack, 1, 1)].Position, 12);
    EXPECT_EQ(t[104].Position, 13);
    EXPECT_TRUE(t.IsOkey(indexOf(kBlack, 2)));
    EXPECT_TRUE(f.logic.state().MayShowIndicator);
    EXPECT_NE(std::find(f.host.sounds.begin(), f.host.sounds.end(), app::GameSound::Deal),
              f.host.sounds.end());

    // Seat 1 (opposite) discards the red 8: on the opposite pile; the turn passes to the left.
    f.line("p 082 3");
    EXPECT_EQ(t[indexOf(kRed, 8)].Position, TilePosition::kOppositePile);
    EXPECT_EQ(f.logic.state().TurnSeat, 4);
    // The left neighbour draws (hidden) and discards the blue 4: the turn comes to the user.
    f.line("p *** 1");
    EXPECT_EQ(f.logic.board().centreCount, "47");
    f.line("p 044 3");
    EXPECT_EQ(t[indexOf(kBlue, 4)].Position, TilePosition::kLeftPile);
    EXPECT_EQ(f.logic.state().TurnSeat, 1);
    EXPECT_EQ(f.logic.state().TurnPhase, 0);
    EXPECT_EQ(f.logic.board().turnMarker, 1);
    EXPECT_EQ(f.host.sounds.back(), app::GameSound::YourTurn);

    // The user draws into slot 20; the answer names the red 8's second copy.
    f.logic.Image12MouseDown(TableLogic::MouseButton::Left);
    f.logic.Image12MouseUp(middleOf(20));
    EXPECT_TRUE(f.logic.state().DrawPending);
    f.line("p 082 1");
    EXPECT_FALSE(f.logic.state().DrawPending);
    EXPECT_EQ(t[indexOf(kRed, 8, 1)].Position, 20);
    EXPECT_TRUE(t[indexOf(kRed, 8, 1)].InHand);
    EXPECT_EQ(f.logic.state().TurnPhase, 1);
    EXPECT_EQ(f.logic.board().centreCount, "46");

    // The user discards the other black 1 and the server confirms it: the right neighbour's turn.
    f.logic.Image1MouseDown(TableLogic::MouseButton::Left, middleOf(12));
    f.logic.Image1MouseUp(middleOf(TilePosition::kOwnPile));
    EXPECT_EQ(f.logic.state().TurnPhase, 2);
    EXPECT_EQ(f.host.sent.back(), "p 011 3\n");
    f.line("p 011 3");
    EXPECT_EQ(f.logic.state().TurnSeat, 2);
    // The right neighbour takes it from the top of the user's pile...
    f.line("p 011 2");
    EXPECT_NE(t[indexOf(kBlack, 1, 1)].Position, TilePosition::kOwnPile);
    // ...and shows the indicator: seats other than 4 (his absolute seat) lose a point.
    f.line("p 011 5");
    EXPECT_EQ(f.transcript.last(), "\"ece\" gösterge yaptı.");
    EXPECT_EQ(f.logic.state().Scores, (std::array<int, 4>{20, 20, 20, 21}));

    // He finishes: the partner rack window shows his rack with the finishing tile on the spot.
    f.line(
        "p 083 4 011021031_041051061_071081091_101111121"
        "131000" +
        std::string(13, '_') + " 4");
    EXPECT_TRUE(f.logic.partnerRack().shown);
    EXPECT_EQ(text::utf8(f.logic.partnerRack().caption), "Istaka - [ece]");
    EXPECT_EQ(f.logic.partnerRack().finishingTile, indexOf(kBlack, 4));  // slot 4 holds "041"
    EXPECT_EQ(t[indexOf(kRed, 8, 1)].Position, TilePosition::kNone);     // board cleared
    EXPECT_EQ(f.host.sounds.back(), app::GameSound::Finish);

    f.line("<> 18 18 18 21");
    EXPECT_EQ(f.transcript.last(), "Puanlar: ali:18 veli:18 can:18 ece:21");
    EXPECT_EQ(f.logic.board().scores[0], "18");
    EXPECT_EQ(f.logic.state().GameState, 3);

    f.line("<> 5 7 0 3");
    EXPECT_EQ(f.transcript.lines.back(), "----");
    EXPECT_EQ(f.transcript.lines[f.transcript.lines.size() - 2], "Oyun bitti.");
    EXPECT_EQ(f.logic.state().GameState, -1);
    EXPECT_EQ(f.logic.state().TurnPhase, -1);
    EXPECT_EQ(f.logic.state().TurnSeat, 0);
    EXPECT_TRUE(f.logic.board().startVisible);
    EXPECT_EQ(f.logic.board().names[0], "");
    f.line("t 011011021031041051061071081091101111121131000");  // a deal after the end: nothing laid out
    EXPECT_EQ(f.logic.tiles()[indexOf(kBlack, 1, 1)].Position, TilePosition::kNone);
}

TEST(TableHand, EmptyCentreReplaysTheHand) {
    TableFixture f;
    f.line("o 2 030");  // seat 2: seat 1, the left-hand neighbour, starts
    f.line("k a b c d 1 1 1 1 0 0 0 0");
    f.line("t 011011021031041051061071081091101111121131000");
    for (int draw = 0; draw < 47; ++draw) {
        f.line("p *** 1");  // the left-hand neighbour draws the centre down to its last tile
    }
    ASSERT_EQ(f.logic.board().centreCount, "1");
    f.line("p 052 3");  // and throws: the user's turn
    f.logic.Image12MouseDown(TableLogic::MouseButton::Left);
    f.logic.Image12MouseUp(middleOf(20));  // the user draws the last tile into slot 20
    ASSERT_EQ(f.host.sent, std::vector<std::string>{"p *** 1\n"});
    f.line("p 082 1");
    EXPECT_EQ(f.transcript.last(), "Masada taş kalmadı. Bu el yeniden oynanacak!");
    EXPECT_EQ(f.logic.state().TurnPhase, 1);
    EXPECT_EQ(f.logic.board().centreCount, "48");
    EXPECT_EQ(f.logic.tiles().TileAtSlot(20), kNoTile);
}

TEST(TableHand, IndicatorShowByOthersTakesPointsByGameKind) {
    struct Case {
        const char* seatLine;
        int showerRelative;
        std::array<int, 4> scores;
    };
    // Seat 1 starts and shows the indicator at once: across from seat 3, right of seat 4.
    for (const Case& c : {Case{"o 3 030", 3, {21, 20, 20, 20}},     // points game: all but seat 1 lose
                          Case{"o 4 130", 2, {21, 20, 21, 20}}}) {  // paired: the user's pair loses
        SCOPED_TRACE(c.seatLine);
        TableFixture f;
        f.line(c.seatLine);
        f.line("k a b c d 1 1 1 1 0 0 0 0");
        ASSERT_EQ(f.logic.state().TurnSeat, c.showerRelative);
        f.line("p 011 5");
        EXPECT_EQ(f.logic.state().Scores, c.scores);
    }
}

TEST(TableHand, UnknownTileIsReportedAndTheRestApplied) {
    TableFixture f;
    f.line("o 4 030");  // seat 4: seat 1, the right-hand neighbour, starts
    f.line("k a b c d 1 1 1 1 0 0 0 0");
    f.line("t 011011021031041051061071081091101111121131000");
    ASSERT_EQ(f.logic.state().TurnSeat, 2);
    f.line("p 052 3");  // both red 5s are free: fine
    f.line("p 052 3");
    f.line("p 052 3");  // no third red 5: reported, and the turn still passes
    ASSERT_EQ(f.prompts.messages.size(), 1u);
    EXPECT_EQ(f.prompts.messages[0], "tasi bulamadik: 052");
    const auto dump = std::count_if(f.transcript.lines.begin(), f.transcript.lines.end(),
                                    [](const std::string& l) { return l.rfind("chat:i:", 0) == 0; });
    EXPECT_EQ(dump, 106);
    EXPECT_EQ(f.logic.state().TurnSeat, 1);  // 2 -> 3 -> 4 -> 1
}

TEST(TableDoubles, RefusalsQuestionAndPileHints) {
    TableFixture f;
    f.logic.Button3Click();
    EXPECT_EQ(f.prompts.messages.back(), "Oyun daha başlamadı!");
    f.line("o 4 030");  // seat 4: seat 1, the right-hand neighbour, starts
    f.line("k a b c d 1 1 1 1 0 0 0 0");
    f.line("t 011011021031041051061071081091101111121131000");
    ASSERT_EQ(f.logic.state().TurnSeat, 2);
    f.logic.Button3Click();
    EXPECT_EQ(f.prompts.messages.back(), "Sıra bizde değil!");
    // Right, opposite and left throw; the user draws and throws the drawn tile back. The opposite
    // player throws the red 5, then the blue 12 and at last a false okey.
    const auto othersThrow = [&f](const std::string& right, const std::string& opposite,
                                  const std::string& left) {
        for (const std::string& tile : {right, opposite, left}) {
            f.line("p " + tile + " 3");
        }
    };
    const auto userDrawsAndThrows = [&f](const std::string& drawn) {
        f.logic.Image12MouseDown(TableLogic::MouseButton::Left);
        f.logic.Image12MouseUp(middleOf(20));
        f.line("p " + drawn + " 1");
        f.logic.Image1MouseDown(TableLogic::MouseButton::Left, middleOf(20));
        f.logic.Image1MouseUp(middleOf(TilePosition::kOwnPile));
        f.line("p " + drawn + " 3");  // the server confirms the throw
    };
    othersThrow("072", "052", "092");
    userDrawsAndThrows("102");
    othersThrow("073", "124", "093");
    userDrawsAndThrows("103");
    othersThrow("074", "000", "094");
    ASSERT_EQ(f.logic.state().TurnSeat, 1);
    f.host.sent.clear();
    f.prompts.yesNoAnswers = {false, true};
    f.logic.Button3Click();
    EXPECT_TRUE(f.host.sent.empty());
    f.logic.Button3Click();
    EXPECT_EQ(f.host.sent, std::vector<std::string>{"d \n"});
    const int top = f.logic.tiles().TopOfPile(TilePosition::kOppositePile);
    EXPECT_EQ(f.logic.tileHint(top), "SO M12 K5 ");
    EXPECT_TRUE(f.logic.tileHintOn(top));
    f.logic.Button3Click();
    EXPECT_EQ(f.prompts.messages.back(), "Zaten çifte gidiyorsunuz!");
    f.line("d x");
    EXPECT_EQ(f.transcript.last(), "'d' çifte gitmeyi tercih etti.");  // the user, at seat 4
}

TEST(TableShowRack, NoticesAndTimers) {
    TableFixture f;
    f.clock.now = 5'000;  // soon after start: a first show is still allowed
    f.logic.Button6Click();
    EXPECT_EQ(f.transcript.last(), "* Oyun daha başlamadı! *");
    f.line("o 1 030");
    f.logic.Button6Click();
    EXPECT_EQ(
        f.transcript.last(),
        "* Istakanızı sadece eşli oyunda ve masa özellikleri izin verdiği takdirde gösterebilirsiniz! *");
    f.line("o 1 130");
    f.logic.Button6Click();
    EXPECT_EQ(f.transcript.last(),
              "* Istakanızı masa özellikleri izin vermediğinden dolayı eşinize gösteremezsiniz! *");
    f.line("o 1 131");
    f.logic.Button6Click();
    EXPECT_EQ(f.transcript.last(), "* Eşinize ıstakanız gösterildi. *");
    EXPECT_EQ(f.host.sent.back(), "e " + std::string(30, '_') + "\n");
    f.clock.now += 59'999;
    f.logic.Button6Click();
    EXPECT_EQ(f.transcript.last(), "* 1 dakika içinde birden fazla ıstaka gösterimi yapamazsınız! *");
    f.clock.now += 1;
    f.logic.Button6Click();
    EXPECT_EQ(f.transcript.last(), "* Eşinize ıstakanız gösterildi. *");

    // The partner's racks: at most one in 50,000 ms.
    const std::string rack = "e 011" + std::string(29, '_');
    f.line(rack);
    EXPECT_EQ(f.logic.partnerRack().showCount, 1);
    f.clock.now += 40'000;
    f.line(rack);
    EXPECT_EQ(f.logic.partnerRack().showCount, 1);
    f.clock.now += 11'000;
    f.line(rack);
    EXPECT_EQ(f.logic.partnerRack().showCount, 2);
    EXPECT_EQ(f.logic.partnerRack().tiles.TileAtSlot(0), indexOf(kBlack, 1));
}

}  // namespace
}  // namespace zarn::table
