// DispatchLine: one hook per line, the own-name rule for leavers, the end of the connection and the
// focus rule.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Dispatcher.h"

namespace zarn::net {
namespace {

// Records every hook as one event, in call order, with the message kept where a test needs it.
class RecordingHandler : public MessageHandler {
public:
    // The dispatcher asks for this through ownUserName when someone leaves. A test clears it for
    // the state in which the own name is not known yet.
    std::string ownName = "me";
    std::vector<std::string> events;
    ChatLine lastChat;
    UserLeft lastLeft;
    std::string rejectedLine;
    std::string rejectedReason;
    ConnectionEnded lastEnded;

    std::string_view ownUserName() const override { return ownName; }

    void onScoreUpdate(const ScoreUpdate&) override { events.push_back("score"); }
    void onChatLine(const ChatLine& m) override {
        lastChat = m;
        events.push_back("chat");
    }
    void onPartnerRack(const PartnerRack&) override { events.push_back("partnerRack"); }
    void onConnectionEnded(const ConnectionEnded& m) override {
        lastEnded = m;
        events.push_back("ended");
    }
    void onUserJoined(const UserJoined&) override { events.push_back("joined"); }
    void onCharacterShown(const CharacterShown&) override { events.push_back("character"); }
    void onFriendRequest(const FriendRequest&) override { events.push_back("friendRequest"); }
    void onVoteNotice(const VoteNotice&) override { events.push_back("vote"); }
    void onDeal(const Deal&) override { events.push_back("deal"); }
    void onDoublesNotice(const DoublesNotice&) override { events.push_back("doubles"); }
    void onGameStart(const GameStart&) override { events.push_back("gameStart"); }
    void onTileMove(const TileMove&) override { events.push_back("move"); }
    void onSeatReply(const SeatReply&) override { events.push_back("seat"); }
    void onTableFull(const TableFull&) override { events.push_back("tableFull"); }
    void onUserLeft(const UserLeft& m) override {
        lastLeft = m;
        events.push_back("left");
    }
    void onUserUpdated(const UserUpdated&) override { events.push_back("updated"); }
    // Both arguments are views, so they are copied into strings: the tests read them after
    // dispatchLine has returned.
    void onRejectedLine(std::string_view line, std::string_view reason) override {
        rejectedLine = std::string(line);
        rejectedReason = std::string(reason);
        events.push_back("rejected");
    }
    void focusChatInput() override { events.push_back("focus"); }
};

// A tile takes three characters and an empty slot one underscore, so 1 + 15 + 1 + 13 tokens fill
// the 30 slots in 34 characters.
const std::string kRack = "052" + std::string(15, '_') + "000" + std::string(13, '_');

struct DispatchCase {
    std::string line;
    std::vector<std::string> events;
};

// Every letter with its guard passing and failing: the hook that runs (or none), then the focus for
// e, f, u, t, k and o lines and for no other letter.
TEST(Dispatcher, OneHookPerLineThenTheFocusRule) {
    // Focus depends on the letter and not on the outcome: "e 1" calls no message hook and "e
    // 12345" is rejected, yet both end in focus, while the rejected "p 082 9" does not. Where both
    // happen, the message hook comes first. Letters are case-sensitive, so "E 12345" does nothing
    // at all.
    const std::vector<DispatchCase> cases{
        {"<> 5 7 7 6", {"score"}},
        {"<x 5 7 7 6", {}},
        {"<> 5 7", {"rejected"}},
        {"s ab", {"chat"}},
        {"s a", {}},
        {"e 1", {"focus"}},
        {"e " + kRack, {"partnerRack", "focus"}},
        {"e 12345", {"rejected", "focus"}},
        {"z 4", {}},
        {"g ali(1500)", {"joined"}},
        {"v ali 7", {"character"}},
        {"v ab", {}},
        {"v ali x", {"rejected"}},
        {"f 1 ali", {"focus"}},
        {"f 0 ali", {"friendRequest", "focus"}},
        {"f + ", {"focus"}},
        {"f 0 " + std::string(24, 'a'), {"rejected", "focus"}},
        {"u a ali", {"vote", "focus"}},
        {"u 9", {"focus"}},
        {"t 011012", {"deal", "focus"}},
        {"t 01", {"rejected", "focus"}},
        {"d", {"doubles"}},
        {"k a b c d 1 2 3 4 5 6 7 8", {"gameStart", "focus"}},
        {"k a b c d 1 2 3", {"rejected", "focus"}},
        {"p 082 1", {"move"}},
        {"p 08", {}},
        {"p 082 9", {"rejected"}},
        {"o 3 011", {"seat", "focus"}},
        {"o 7 011", {"seat", "focus"}},
        {"o 0 a b c d", {"tableFull", "focus"}},
        {"o 0 a b", {"rejected", "focus"}},
        {"c ali", {"left"}},
        {"j ali 1620", {"updated"}},
        {"x anything", {}},
        {"E 12345", {}},
        {"", {}},
    };
    for (const DispatchCase& c : cases) {
        // A new handler for each line keeps events to what that line caused.
        RecordingHandler handler;
        Dispatcher dispatcher(handler);
        // Rejected and ignored lines also return Continue: a malformed line costs only itself and
        // not the rest of the block.
        EXPECT_EQ(dispatcher.dispatchLine(c.line), DispatchResult::Continue) << c.line;
        EXPECT_EQ(handler.events, c.events) << '"' << c.line << '"';
    }
}

TEST(Dispatcher, ConnectionEndedStopsTheBlockWithoutFocus) {
    for (char kind : {'1', '2', '3'}) {
        RecordingHandler handler;
        Dispatcher dispatcher(handler);
        const std::string line = std::string("z ") + kind;
        EXPECT_EQ(dispatcher.dispatchLine(line), DispatchResult::ConnectionEnded) << line;
        EXPECT_EQ(handler.events, std::vector<std::string>{"ended"}) << line;
        // The cast works because the enumerators of EndKind have the digit characters themselves
        // as values, '1' to '3'. Renumbering them would break this check.
        EXPECT_EQ(static_cast<char>(handler.lastEnded.kind), kind);
    }
}

// A leaver called 0 or 1, an empty name and a missing one are dropped just like the player's own
// name, so the handler gets no onUserLeft for them.
TEST(Dispatcher, UserLeftDropsOwnNameAndPlaceholders) {
    for (const char* line : {"c me", "c 0", "c 1", "c ", "c"}) {
        RecordingHandler handler;
        Dispatcher dispatcher(handler);
        dispatcher.dispatchLine(line);
        EXPECT_TRUE(handler.events.empty()) << '"' << line << '"';
    }
    // Only the exact own name is dropped.
    for (const char* name : {"mehmet", "Me", "me ", "10"}) {
        RecordingHandler handler;
        Dispatcher dispatcher(handler);
        // Names are compared whole and byte by byte: "me " with its blank and "Me" are other
        // users, and "10" is a name although 1 and 0 alone are placeholders.
        dispatcher.dispatchLine(std::string("c ") + name);
        EXPECT_EQ(handler.events, std::vector<std::string>{"left"}) << name;
        EXPECT_EQ(handler.lastLeft.name, name);
    }
}

TEST(Dispatcher, UserLeftWithoutKnownOwnNameStillDropsPlaceholders) {
    RecordingHandler handler;
    // An empty own name must not switch the placeholder rule off, nor match a real leaver: of the
    // three lines only "c me" gets through, since nobody is known as me now.
    handler.ownName.clear();
    Dispatcher dispatcher(handler);
    dispatcher.dispatchLine("c 0");
    dispatcher.dispatchLine("c ");
    dispatcher.dispatchLine("c me");
    EXPECT_EQ(handler.events, std::vector<std::string>{"left"});
    EXPECT_EQ(handler.lastLeft.name, "me");
}

TEST(Dispatcher, ChatGetsTextAndWholeLine) {
    RecordingHandler handler;
    Dispatcher dispatcher(handler);
    // The text starts after the letter and its blank, and the line is passed on complete. The
    // carriage return survives in both, so removing it is left to the receiver.
    dispatcher.dispatchLine("s <ali> me: selam\r");
    EXPECT_EQ(handler.lastChat.text, "<ali> me: selam\r");
    EXPECT_EQ(handler.lastChat.line, "s <ali> me: selam\r");
}

TEST(Dispatcher, RejectedLineReachesTheHandlerWhole) {
    RecordingHandler handler;
    Dispatcher dispatcher(handler);
    // Behind the letter stand four digits: 011 is one tile, and the single 0 left over is no whole
    // tile. The handler gets the line with its letter, not just the part that failed.
    dispatcher.dispatchLine("t 0110");
    EXPECT_EQ(handler.rejectedLine, "t 0110");
    EXPECT_FALSE(handler.rejectedReason.empty());
}

// Lines of one block are independent: a rejected or ignored line does not disturb the next.
TEST(Dispatcher, LinesOfABlockAreIndependent) {
    RecordingHandler handler;
    Dispatcher dispatcher(handler);
    for (const char* line : {"s a", "z 4", "k broken", "s ab", "c me", "c ali"}) {
        EXPECT_EQ(dispatcher.dispatchLine(line), DispatchResult::Continue) << line;
    }
    // Six lines leave four events: "k broken" gives rejected and focus, "s ab" gives chat and "c
    // ali" gives left. "s a", "z 4" and "c me" leave nothing.
    EXPECT_EQ(handler.events, (std::vector<std::string>{"rejected", "focus", "chat", "left"}));
}

}  // namespace
}  // namespace zarn::net
