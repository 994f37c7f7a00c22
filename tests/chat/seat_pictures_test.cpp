// The seat pictures: the picker's buttons, the user's choice, and the characters of the others.

#include <gtest/gtest.h>

#include <set>

#include "chat/Characters.h"
#include "chat/SeatPictures.h"
#include "support/FakePorts.h"

namespace zarn::chat {
namespace {

// Tests which character picture appears at which of the four seats, using a fake table that
// records the pictures and the lines sent. Seats are numbered 1 to 4 with the user's own picture
// at 1, while the arrays count from 0. The user's choice goes through ChooseCharacter, news about
// other players through onCharacterShown, and a new game through onGameStart, which sets all four
// places. The pictures keep their last value between calls, so a test can also see that a seat was
// left alone.
class FakeSeats final : public SeatPictureHost {
public:
    void showSeatPicture(int seat, int character) override {
        pictures[static_cast<std::size_t>(seat - 1)] = character;
    }
    std::string seatName(int seat) const override { return names[static_cast<std::size_t>(seat - 1)]; }
    // Hands back the user's seat at the table, or -1 in the case where he is not seated.
    int gameState() const override { return seat; }
    bool sendCommand(const std::string& line) override {
        sent.push_back(line);
        return true;
    }

    // -2 differs from the -1 that empties a place, so the tests can tell an untouched seat from a
    // cleared one.
    std::array<int, 4> pictures{-2, -2, -2, -2};  // -2: never set
    std::array<std::string, 4> names{"me", "veli", "ali", "can"};
    int seat = 1;
    std::vector<std::string> sent;
};

class SeatPicturesTest : public ::testing::Test {
protected:
    FakeSeats seats;
    testing::FakeSettings store;
    // Built on store and handed to pictures, so it has to stand between the two.
    app::ClientSettings settings{store};
    SeatPictures pictures{seats, settings};
};

// The usual rule is the button number less one, as in 12 to 11. Button 19 gives 20 and button 21
// gives 18, while button 20 between them keeps 19.
TEST(CharacterButtons, ShowTheirNumberLessOneExceptEighteenAndTwentyTradePlaces) {
    const struct {
        int button, character;
    } cases[] = {{1, 0}, {12, 11}, {18, 17}, {19, 20}, {20, 19}, {21, 18}, {22, 21}, {55, 54}};
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterOfButton(c.button), c.character) << c.button;
    }
    // 55 different results from 55 buttons, with 0 as the lowest and 54 as the highest, prove that
    // no character is missing or offered twice.
    std::set<int> all;
    for (int k = 1; k <= kCharacterCount; ++k) {
        all.insert(CharacterOfButton(k));
    }
    EXPECT_EQ(all.size(), 55u);
    EXPECT_EQ(*all.begin(), 0);
    EXPECT_EQ(*all.rbegin(), 54);
}

TEST_F(SeatPicturesTest, ChoosingShowsRemembersAndAnnouncesTheCharacter) {
    pictures.ChooseCharacter(CharacterOfButton(12));  // second row, first column
    EXPECT_EQ(seats.pictures[0], 11);
    EXPECT_EQ(settings.characterNumber(), 11);
    EXPECT_EQ(seats.sent, std::vector<std::string>{"v 11\n"});

    pictures.ChooseCharacter(CharacterOfButton(19));  // second row, eighth column
    EXPECT_EQ(seats.sent.back(), "v 20\n");
    EXPECT_EQ(settings.characterNumber(), 20);
}

TEST_F(SeatPicturesTest, AnotherPlayersCharacterGoesToTheFirstSeatShowingTheName) {
    pictures.onCharacterShown({"ali", 7});  // ali sits across
    EXPECT_EQ(seats.pictures, (std::array<int, 4>{-2, -2, 7, -2}));
    // Three names that change nothing: the user's own although seat 1 shows it, one that no seat
    // shows, and an empty one.
    pictures.onCharacterShown({"me", 9});  // the user's own picture never changes this way
    pictures.onCharacterShown({"yok", 9});
    pictures.onCharacterShown({"", 9});
    EXPECT_EQ(seats.pictures, (std::array<int, 4>{-2, -2, 7, -2}));
    // The highest character is 54, so 55 clears the seat with -1 instead of leaving the old
    // picture.
    pictures.onCharacterShown({"can", 55});  // out of range: the box is left empty
    EXPECT_EQ(seats.pictures[3], -1);
    seats.names[1] = "ali";  // two labels with the name: the first one wins
    // Seats 2 and 3 now both show "ali"; seat 2 gets the 3 and seat 3 keeps its earlier 7.
    pictures.onCharacterShown({"ali", 3});
    EXPECT_EQ(seats.pictures, (std::array<int, 4>{-2, 3, 7, -1}));
}

// The list is turned so that the user's own seat comes first. For seat 3, {10, 20, 30, 40} is read
// from its third entry and wraps round to {30, 40, 10, 20}. Numbers outside 0 to 54 become -1: for
// seat 2, {0, 54, -1, 99} shows as {54, -1, -1, 0}.
TEST_F(SeatPicturesTest, AGameStartShowsTheFourCharactersAroundTheUsersSeat) {
    const struct {
        int seat;
        std::array<int, 4> bySeat;
        std::array<int, 4> shown;
    } cases[] = {
        {3, {10, 20, 30, 40}, {30, 40, 10, 20}},
        {1, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {4, {10, 20, 30, 40}, {40, 10, 20, 30}},
        {-1, {10, 20, 30, 40}, {10, 20, 30, 40}},  // not seated: as if from seat 1
        {2, {0, 54, -1, 99}, {54, -1, -1, 0}},
    };
    for (const auto& c : cases) {
        seats.seat = c.seat;
        net::GameStart start;
        start.characters = c.bySeat;
        pictures.onGameStart(start);
        EXPECT_EQ(seats.pictures, c.shown) << "seat " << c.seat;
    }
}

}  // namespace
}  // namespace zarn::chat
