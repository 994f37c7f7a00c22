// The friend operations: profile pages, asking to add a player, removing a friend, and the
// answer to another user's friend request arriving as a line.
#include <gtest/gtest.h>

#include "LobbyNet.h"
#include "app/ClientSettings.h"
#include "lobby/Friends.h"
#include "net/HandlerFanout.h"
#include "support/FakePorts.h"

namespace {

using Lines = std::vector<std::string>;
using zarn::lobby::FriendLineParts;

// Drives the friend operations over a real paced channel, with a scripted transport, prompts and
// browser around it. A test either calls an operation or feeds server text into the transport,
// then compares the questions, messages, opened pages and written bytes. Incoming lines travel
// from the dispatcher through the fanout to the object under test.
class FriendsTest : public ::testing::Test {
protected:
    FriendsTest() {
        lines.add(friends);
        net.connect();
    }

    zarn::testing::FakeSettings store;
    zarn::app::ClientSettings settings{store};
    zarn::testing::FakePrompts prompts;
    zarn::testing::FakeBrowser browser;
    std::string ownName = "ben";
    zarn::net::HandlerFanout lines;  // the table window's dispatched lines
    zarn::testing::LobbyNet net{lines};
    // Must come after net, whose channel it takes. Since net needs a handler before this object
    // exists, the fanout fills that place and the constructor adds this object to it before
    // connecting.
    zarn::lobby::Friends friends{net.channel, settings, prompts, browser, [this] { return ownName; }};
};

// The name ends at the first opening bracket and the final closing one is dropped, so "a[b[c]"
// gives "a" and "b[c". Without brackets the whole line is the name.
TEST(FriendLines, NameAndTable) {
    using zarn::lobby::friendLineParts;
    EXPECT_EQ(friendLineParts("ali[masa1]"), (FriendLineParts{"ali", "masa1"}));
    EXPECT_EQ(friendLineParts("veli[]"), (FriendLineParts{"veli", ""}));
    EXPECT_EQ(friendLineParts("ayse"), (FriendLineParts{"ayse", ""}));
    EXPECT_EQ(friendLineParts("a[b[c]"), (FriendLineParts{"a", "b[c"}));
}

TEST_F(FriendsTest, TheProfilePageEncodesTheName) {
    store.values[std::string(zarn::app::keys::kWebBase)] = "https://okey.example/";
    friends.ShowProfile("ali");
    // Left unencoded, the & would end the parameter and the + could be read as a space.
    friends.ShowProfile("a+b&c");
    // Written in octal because a hex escape would swallow the following "a" as another digit. The
    // single Windows-1254 byte becomes UTF-8 before percent-encoding, hence %C3%A7.
    friends.ShowProfile("\347a");  // ça
    EXPECT_EQ(browser.opened,
              (Lines{"https://okey.example/bilgi.php?b=ali", "https://okey.example/bilgi.php?b=a%2Bb%26c",
                     "https://okey.example/bilgi.php?b=%C3%A7a"}));
}

TEST_F(FriendsTest, AddingAPlayerAsksAndTellsWhatHappensNext) {
    prompts.yesNoAnswers = {true};
    friends.AddFriend("ali");
    EXPECT_EQ(
        prompts.questions,
        Lines{"Onaylayınız|\"ali\" isimli oyuncuyu arkadaş listenize eklemek istediğinizden emin misiniz?"});
    EXPECT_EQ(net.transport.takeWritten(), "f + ali\n");
    EXPECT_EQ(prompts.messages, Lines{"\"ali\" onayladığı takdirde arkadaş listenize eklenecek."});
}

TEST_F(FriendsTest, NoAnswerSendsNothing) {
    prompts.yesNoAnswers = {false, false};
    friends.AddFriend("ali");
    friends.RemoveFriend("veli");
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_TRUE(net.transport.written.empty());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FriendsTest, OneCannotAddOneself) {
    friends.AddFriend("ben");
    EXPECT_EQ(prompts.messages, Lines{"Kendinizi arkadaş listenize ekleyemezsiniz."});
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(net.transport.written.empty());
}

TEST_F(FriendsTest, RemovingAFriendAsksAboutTheNameInQuotes) {
    prompts.yesNoAnswers = {true};
    friends.RemoveFriend("veli");
    EXPECT_EQ(
        prompts.questions,
        Lines{
            "Onaylayınız|\"veli\" isimli oyuncuyu arkadaş listenizden silmek istediğinizden emin misiniz?"});
    EXPECT_EQ(net.transport.takeWritten(), "f - veli\n");
}

TEST_F(FriendsTest, AFriendRequestIsAnsweredYesOrNo) {
    prompts.yesNoAnswers = {true, false};
    // Both "0" and "+" in the second field count as a request.
    net.transport.receive("f 0 ayse\nf + veli\n");
    EXPECT_EQ(prompts.questions,
              (Lines{"Onaylayınız|\"ayse\" sizi arkadaş listesine eklemek istiyor. Kabul ediyor musunuz?",
                     "Onaylayınız|\"veli\" sizi arkadaş listesine eklemek istiyor. Kabul ediyor musunuz?"}));
    // The second answer is paced behind the first.
    EXPECT_EQ(net.transport.takeWritten(), "f y ayse\n");
    // This line releases the waiting answer; its "1" keeps it from being taken for a request.
    net.transport.receive("f 1 ok\n");
    EXPECT_EQ(net.transport.takeWritten(), "f n veli\n");
}

TEST_F(FriendsTest, AnAnswerGivenLaterStillGoesOut) {
    net.transport.receive("f 0 ayse\n");
    // With no scripted answer the fake keeps the callback, so the request's name has to last until
    // the callback runs.
    ASSERT_EQ(prompts.pendingAnswers.size(), 1u);
    EXPECT_TRUE(net.transport.written.empty());
    prompts.pendingAnswers.front()(true);
    EXPECT_EQ(net.transport.takeWritten(), "f y ayse\n");
}

TEST_F(FriendsTest, LinesThatAreNoRequestAskNothing) {
    // In turn: a different second field, an empty name, no name field at all, and a name
    // containing a space.
    net.transport.receive("f 1 ayse\nf 0 \nf 0\nf 0 iki kelime\n");
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(net.transport.written.empty());
}

}  // namespace
