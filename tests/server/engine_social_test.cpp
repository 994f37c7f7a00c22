// Chat, private messages, characters, friends, votes, administration and the limits that keep one
// connection from flooding the server.
#include <gtest/gtest.h>

#include "EngineHarness.h"

namespace zarn::server {
namespace {

using testing::Harness;

TEST(EngineChat, RelaysToTheTableAndKeepsPrivateMessagesBetweenTwo) {
    Harness h;
    const ConnId ali = h.login("ali");
    const ConnId veli = h.login("veli");
    const ConnId can = h.login("can");
    for (ConnId id : {ali, veli, can}) {
        h.enter(id, "masa");
    }
    h.advance(1000);
    for (ConnId id : {ali, veli, can}) {
        h.take(id);
    }
    h.send(ali, "s selam :) nas\xFDls\xFDn");
    for (ConnId id : {ali, veli, can}) {
        EXPECT_EQ(h.take(id), std::vector<std::string>{"s <ali> selam :) nas\xFDls\xFDn"});
    }
    h.send(ali, "s veli: geliyor musun");
    EXPECT_EQ(h.take(ali), std::vector<std::string>{"s <ali> veli: geliyor musun"});
    EXPECT_EQ(h.take(veli), std::vector<std::string>{"s <ali> veli: geliyor musun"});
    EXPECT_TRUE(h.take(can).empty());
    // A "name:" that is nobody at the table is ordinary chat; control bytes never travel.
    h.send(ali, "s saat: 12\x01");
    EXPECT_EQ(h.take(can), std::vector<std::string>{"s <ali> saat: 12?"});
}

TEST(EngineChat, TooMuchChatIsDroppedButTheSenderIsReleased) {
    Harness h;
    const ConnId ali = h.login("ali");
    h.enter(ali, "masa");
    h.advance(1000);
    for (int k = 0; k < 5; ++k) {
        h.send(ali, "s mesaj" + std::to_string(k));
        EXPECT_EQ(h.one(ali), "s <ali> mesaj" + std::to_string(k));
    }
    h.send(ali, "s fazla");
    EXPECT_EQ(h.one(ali), "s");
    h.advance(2000);
    h.send(ali, "s yine");
    EXPECT_EQ(h.one(ali), "s <ali> yine");
}

TEST(EngineLimits, OverLongLinesAndFloodsEndTheConnection) {
    Harness h;
    const ConnId ali = h.login("ali");
    h.send(ali, "s " + std::string(2000, 'x'));
    EXPECT_EQ(h.take(ali), std::vector<std::string>{"z 3"});
    EXPECT_EQ(h.sink.closed.count(ali), 1u);

    const ConnId veli = h.login("veli");
    h.engine.receiveBytes(veli, std::string(5000, 'y'));  // no line feed in sight
    EXPECT_EQ(h.sink.closed.count(veli), 1u);

    const ConnId can = h.login("can");
    for (int k = 0; k < 100 && h.sink.closed.count(can) == 0; ++k) {
        h.send(can, "v 3");
    }
    EXPECT_EQ(h.sink.closed.count(can), 1u);
    EXPECT_FALSE(h.engine.isOnline("can"));
}

TEST(EngineCharacters, AnnouncesAValidCharacterOnly) {
    Harness h;
    const ConnId ali = h.login("ali");
    const ConnId veli = h.login("veli");
    h.enter(ali, "masa");
    h.enter(veli, "masa");
    h.advance(1000);
    h.take(ali);
    h.send(ali, "v 54");
    EXPECT_EQ(h.one(ali), "v ali 54");
    EXPECT_EQ(h.one(veli), "v ali 54");
    for (const std::string bad : {"v 55", "v -1", "v x"}) {
        h.send(ali, bad);
        EXPECT_EQ(h.one(ali), "v") << bad;
        EXPECT_TRUE(h.take(veli).empty());
    }
}

TEST(EngineFriends, RequestAcceptListAndRemove) {
    Harness h;
    const ConnId ali = h.login("ali");
    const ConnId veli = h.login("veli");
    h.enter(veli, "masa1");
    h.advance(1000);
    h.send(ali, "f + veli");
    EXPECT_EQ(h.one(ali), "f 1 veli");
    EXPECT_EQ(h.one(veli), "f 0 ali");
    h.send(ali, "f + veli");  // asked already: no second question
    EXPECT_EQ(h.one(ali), "f 1 veli");
    EXPECT_TRUE(h.take(veli).empty());
    h.send(veli, "f y ali");
    EXPECT_EQ(h.one(veli), "f 1 ali");
    EXPECT_TRUE(h.store().areFriends("ali", "veli"));

    h.send(ali, "h 1");
    EXPECT_EQ(h.one(ali), "veli[masa1]");
    h.send(veli, "h 2");
    EXPECT_EQ(h.one(veli), "");
    h.send(veli, "h 1");
    EXPECT_EQ(h.one(veli), "ali[]");

    // Accepting without a request, or asking someone offline, adds nobody.
    h.send(ali, "f + yok");
    EXPECT_EQ(h.one(ali), "f 1 yok");
    const ConnId can = h.login("can");
    h.send(can, "f y ali");
    EXPECT_EQ(h.one(can), "f 1 ali");
    EXPECT_FALSE(h.store().areFriends("can", "ali"));

    h.send(ali, "f - veli");
    EXPECT_EQ(h.one(ali), "f 1 veli");
    EXPECT_FALSE(h.store().areFriends("veli", "ali"));
    h.send(ali, "f x veli");
    EXPECT_EQ(h.one(ali), "f 1");
}

class EngineVote : public ::testing::Test {
protected:
    void SetUp() override {
        ids = h.fullTable("masa", "1100 0");  // paired game from 7
    }
    Harness h;
    std::array<ConnId, 4> ids{};
};

TEST_F(EngineVote, CancelPassesWithAMajorityAndEndsTheGame) {
    h.send(ids[0], "u 1");
    EXPECT_EQ(h.one(ids[0]), "u 3");
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_EQ(h.one(ids[k]), "u b");
    }
    h.send(ids[1], "u 4");
    EXPECT_EQ(h.one(ids[1]), "u 3");
    h.send(ids[1], "u 3");  // one answer per player
    EXPECT_EQ(h.one(ids[1]), "u -");
    h.send(ids[2], "u 3");
    EXPECT_EQ(h.take(ids[2]), (std::vector<std::string>{"u 3"}));
    h.send(ids[3], "u 3");
    EXPECT_EQ(h.take(ids[3]), (std::vector<std::string>{"u 3", "u 6"}));
    EXPECT_EQ(h.engine.game("masa"), nullptr);
    EXPECT_EQ(h.store().find("oyuncu1")->rating, 1500) << "a cancelled game is not rated";
}

TEST_F(EngineVote, OneVoteAMinuteAndOnlyForSeatedPlayers) {
    h.send(ids[0], "u 1");
    h.send(ids[1], "u 4");
    h.send(ids[2], "u 4");  // fails: it can no longer pass
    for (ConnId id : ids) {
        h.take(id);
    }
    h.send(ids[1], "u 2");
    EXPECT_EQ(h.one(ids[1]), "u 2");
    h.advance(60'000);
    const ConnId watcher = h.login("izleyici");
    h.enter(watcher, "masa");
    h.send(watcher, "u 1");
    EXPECT_EQ(h.one(watcher), "u -");
    h.take(ids[1]);
    h.send(ids[1], "u 0 izleyici");  // not a player
    EXPECT_EQ(h.one(ids[1]), "u -");
    h.send(ids[1], "u 0 oyuncu2");  // not oneself
    EXPECT_EQ(h.one(ids[1]), "u -");
}

TEST_F(EngineVote, SwappingPartnersReseatsAndRestarts) {
    h.send(ids[0], "u 2");
    h.take(ids[0]);
    h.send(ids[1], "u 3");
    h.send(ids[2], "u 3");
    const std::vector<std::string> moved = h.take(ids[1]);
    ASSERT_EQ(moved.size(), 6u);
    EXPECT_EQ(moved[0], "u c");
    EXPECT_EQ(moved[1], "u 3");
    EXPECT_EQ(moved[2], "u 5");
    EXPECT_EQ(moved[3], "o 3 110");
    EXPECT_EQ(moved[4].substr(0, 34), "k oyuncu1 oyuncu3 oyuncu2 oyuncu4 ");
    EXPECT_EQ(moved[5].substr(0, 2), "t ");
    EXPECT_EQ(h.engine.seatNames("masa")[1], "oyuncu3");
    EXPECT_EQ(h.engine.game("masa")->scores(), (std::array<int, 4>{7, 7, 7, 7}));
}

TEST_F(EngineVote, ExpellingRatesTheExpelledPlayerAsTheLoser) {
    h.send(ids[0], "u 0 oyuncu4");
    EXPECT_EQ(h.one(ids[1]), "u a oyuncu4");
    EXPECT_TRUE(h.take(ids[3]).empty()) << "the player to be expelled is not asked";
    h.send(ids[1], "u 3");
    EXPECT_EQ(h.take(ids[1])[1], "u 4");
    EXPECT_LT(h.store().find("oyuncu4")->rating, 1500);
    EXPECT_EQ(h.engine.game("masa"), nullptr);
}

TEST(EngineAdmin, KicksAndShutsDown) {
    Harness h;
    const ConnId ali = h.login("ali");
    const ConnId veli = h.login("veli");
    EXPECT_EQ(h.engine.admin("kick ali"), "kicked ali");
    EXPECT_EQ(h.take(ali), std::vector<std::string>{"z 2"});
    EXPECT_EQ(h.sink.closed.count(ali), 1u);
    EXPECT_EQ(h.engine.admin("kick ali"), "not online: ali");
    EXPECT_EQ(h.engine.admin("gold veli on"), "veli gold on");
    EXPECT_TRUE(h.store().find("veli")->gold);
    h.engine.shutdown();
    EXPECT_EQ(h.take(veli), std::vector<std::string>{"z 3"});
    EXPECT_EQ(h.sink.closed.count(veli), 1u);
}

}  // namespace
}  // namespace zarn::server
