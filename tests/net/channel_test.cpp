/*
 * Drives a Channel over a fake transport and a hand-set clock, so that connects, received blocks
 * and pauses fall exactly where a test puts them. Received bytes are cut into lines for the
 * dispatcher, which calls the handler, unless a request is waiting: then they are collected as its
 * reply. Connection events go to the observer. In the other direction a command is written, its
 * first letter is awaited, and later commands queue until a line with that letter has come and its
 * block is through. A test moves time by setting clock.now and then has to call the timeout or
 * pause check itself.
 */
#include "net/Channel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/FakeNet.h"

namespace {

using zarn::net::Channel;
using zarn::net::ReplyStatus;
using zarn::testing::FakeClock;
using zarn::testing::FakeTransport;

// Connection events share one list in call order, so a test can compare the whole history.
// Quiet-check delays are kept apart because they ask for a later checkQuietTail call, which here
// the test makes.
struct Observer : zarn::net::ChannelObserver {
    void channelConnected() override { events.push_back("connected"); }
    void channelConnectTimedOut() override { events.push_back("timeout"); }
    void channelError() override { events.push_back("error"); }
    void channelLost() override { events.push_back("lost"); }
    void channelProtocolError(std::string_view) override { events.push_back("protocol"); }
    void channelQuietCheckDue(std::uint32_t inMs) override { quietChecks.push_back(inMs); }
    std::vector<std::string> events;
    std::vector<std::uint32_t> quietChecks;  // the delays the channel asked to be checked after
};

/// Records chat lines and lets a test act while a line is being handled.
struct Handler : zarn::testing::RecordingHandler {
    // The line is recorded before the hook runs, so a hook finds the current line already in seen,
    // and lines it feeds in can only come after it. The test for an empty hook is needed because
    // calling an empty std::function throws.
    void onChatLine(const zarn::net::ChatLine& m) override {
        RecordingHandler::onChatLine(m);
        if (onChat) {
            onChat(m.text);
        }
    }
    std::function<void(const std::string&)> onChat;
};

class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() : dispatcher(handler), channel(transport, dispatcher, clock, observer) {}

    // Whatever was written up to here is thrown away, so the first takeWritten of a test shows its
    // own commands alone. A second call replaces the connection without a close in between.
    void connect() {
        channel.open("okey.example", 27);
        transport.connect();
        transport.takeWritten();
    }

    // Members are built in declaration order: the handler has to stand before the dispatcher that
    // is given it, and the channel has to come last, after the four objects it is given.
    // Destruction runs the other way and takes the channel first.
    FakeTransport transport;
    FakeClock clock;
    Observer observer;
    Handler handler;
    zarn::net::Dispatcher dispatcher;
    Channel channel;
};

TEST_F(ChannelTest, ConnectWaitGivesUpOnlyAfterMoreThanTenSeconds) {
    // This start is 4096 ticks short of 2^32, so adding 10,000 wraps the count to 5904. The
    // elapsed time must come from an unsigned subtraction; comparing against a stored deadline
    // would go wrong here. Exactly 10,000 is still waiting, 10,001 is not.
    clock.now = 0xFFFFF000u;  // the tick count wraps during the wait
    channel.open("okey.example", 27);
    EXPECT_EQ(transport.host, "okey.example");
    EXPECT_EQ(transport.port, 27);
    clock.now += 10'000;
    channel.checkConnectTimeout();
    EXPECT_EQ(channel.state(), Channel::State::Connecting);
    EXPECT_TRUE(observer.events.empty());
    clock.now += 1;
    channel.checkConnectTimeout();
    EXPECT_EQ(channel.state(), Channel::State::Closed);
    EXPECT_EQ(observer.events, std::vector<std::string>{"timeout"});
    EXPECT_EQ(transport.closes, 1);
}

// The failure closes the channel, so the timeout check 20 seconds later finds no wait to end and
// adds no second event.
TEST_F(ChannelTest, RefusedConnectionReportsOnceAndEndsTheWait) {
    channel.open("okey.example", 27);
    transport.fail();
    EXPECT_EQ(channel.state(), Channel::State::Closed);
    clock.now += 20'000;
    channel.checkConnectTimeout();
    EXPECT_EQ(observer.events, std::vector<std::string>{"error"});
    EXPECT_FALSE(channel.sendCommand("s merhaba\n"));
}

TEST_F(ChannelTest, CommandWaitsForItsLetterAndGoesOutAfterTheWholeBlock) {
    connect();
    ASSERT_TRUE(channel.sendCommand("s ilk\n"));
    ASSERT_TRUE(channel.sendCommand("p *** 1\n"));
    EXPECT_EQ(transport.takeWritten(), "s ilk\n");
    EXPECT_EQ(channel.pendingReplyLetter(), 's');

    std::vector<std::string> writtenAtLine;
    // The hook copies transport.written without taking it, which shows what had gone out when each
    // line was handled. Two empty strings mean the move was still queued at both lines.
    handler.onChat = [&](const std::string&) { writtenAtLine.push_back(transport.written); };
    // The awaited letter is in the first line, yet the queued move waits for the whole block.
    transport.receive("s <veli> selam\ns <ali> ilk\n");
    EXPECT_EQ(writtenAtLine, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(transport.takeWritten(), "p *** 1\n");
    EXPECT_EQ(channel.pendingReplyLetter(), 'p');
}

// Release goes by the first letter of a line and not by its text or sender. The chat line starts
// with s, so the awaited p stands and the queued command stays where it is.
TEST_F(ChannelTest, AnyLineWithTheLetterReleasesAndOthersDoNot) {
    connect();
    channel.sendCommand("p 053 3\n");
    channel.sendCommand("s sonra\n");
    transport.takeWritten();
    transport.receive("s <ali> bu bir sohbet\n");  // not 'p': still waiting
    EXPECT_EQ(transport.takeWritten(), "");
    transport.receive("p 053 3\n");
    EXPECT_EQ(transport.takeWritten(), "s sonra\n");
}

TEST_F(ChannelTest, CommandSentWhileHandlingALineNeverHangsOnItsOwnBlock) {
    connect();
    channel.sendCommand("u 1\n");
    transport.takeWritten();
    // Handling the chat line sends a command while 'u' is still pending; the 'u' answer waits
    // later in the same block. It must be written once the block is through.
    handler.onChat = [&](const std::string& text) {
        if (text == "<a> soru") {
            EXPECT_TRUE(channel.sendCommand("f y ali\n"));
        }
    };
    transport.receive("s <a> soru\nu 3\n");
    // One block is enough: u 3 clears the awaited letter, and the queue is served after that. If
    // the queue were served only when the next bytes came, the command would hang here.
    EXPECT_EQ(transport.takeWritten(), "f y ali\n");
}

TEST_F(ChannelTest, BytesArrivingWhileALineIsHandledFollowItInOrder) {
    connect();
    handler.onChat = [&](const std::string& text) {
        if (text == "<a> bir") {
            transport.receive("s <a> iki\n");  // as from a dialog's event loop inside the handler
            // The nested receive returns without dispatching, so the count is still 1. Its line is
            // handled once the outer block is through, which is why ara comes before iki below.
            EXPECT_EQ(handler.seen.size(), 1u);
        }
    };
    transport.receive("s <a> bir\ns <a> ara\n");
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"s:<a> bir", "s:<a> ara", "s:<a> iki"}));
}

TEST_F(ChannelTest, ReplyIsCompletedToALineFeedAndTakesWhatCameWithIt) {
    connect();
    std::vector<std::string> replies;
    ASSERT_TRUE(channel.request("l 31\n", [&](ReplyStatus s, const std::string& text) {
        EXPECT_EQ(s, ReplyStatus::Ok);
        replies.push_back(text);
    }));
    EXPECT_EQ(transport.takeWritten(), "l 31\n");
    // A reply is complete when the collected bytes end in a line feed, not when they contain one.
    // This block has a line feed in the middle but ends in "ma", so the channel goes on
    // collecting.
    transport.receive("s <a> merhaba\nmasa1 ma");
    EXPECT_TRUE(replies.empty());
    transport.receive("sa2\n");
    ASSERT_EQ(replies, std::vector<std::string>{"s <a> merhaba\nmasa1 masa2\n"});
    EXPECT_TRUE(handler.seen.empty());  // the chat line came with the reply and is part of it
    EXPECT_EQ(channel.pendingReplyLetter(), 0);
    transport.receive("s <b> sonra\n");  // after the reply, lines are dispatched again
    EXPECT_EQ(handler.seen, std::vector<std::string>{"s:<b> sonra"});
}

TEST_F(ChannelTest, LineBegunBeforeARequestIsFinishedAsALine) {
    connect();
    // These bytes came before the request, so the rest of their line up to the line feed still
    // goes to the dispatcher. The reply starts with the byte after "im" and its line feed.
    transport.receive("s <a> yar");
    std::string reply;
    channel.request("h 1\n", [&](ReplyStatus, const std::string& text) { reply = text; });
    transport.receive("im\nali[masa1] veli[]\n");
    EXPECT_EQ(handler.seen, std::vector<std::string>{"s:<a> yarim"});
    EXPECT_EQ(reply, "ali[masa1] veli[]\n");
}

TEST_F(ChannelTest, ReplyWithoutAFinalLineFeedEndsAfterAQuietPause) {
    connect();
    std::vector<std::string> replies;
    ASSERT_TRUE(
        channel.request("l 31\n", [&](ReplyStatus, const std::string& text) { replies.push_back(text); }));
    transport.takeWritten();
    clock.now = 1000;
    transport.receive("masa1 masa2\nmasa3");
    ASSERT_EQ(observer.quietChecks, std::vector<std::uint32_t>{Channel::kQuietMs});
    // A check that comes early changes nothing and asks again for the rest of the pause.
    clock.now += Channel::kQuietMs - 50;
    channel.checkQuietTail();
    EXPECT_TRUE(replies.empty());
    // The last bytes came at 1000 and the check runs kQuietMs - 50 later, which leaves 50 ms to
    // ask for.
    EXPECT_EQ(observer.quietChecks.back(), 50u);
    // Command queued meanwhile waits for the reply.
    ASSERT_TRUE(channel.sendCommand("s selam\n"));
    EXPECT_EQ(transport.takeWritten(), "");
    clock.now += 50;
    channel.checkQuietTail();
    EXPECT_EQ(replies, std::vector<std::string>{"masa1 masa2\nmasa3"});
    // Finishing the reply also frees the queue: the chat command goes out with no further line
    // received.
    EXPECT_EQ(transport.takeWritten(), "s selam\n");
}

TEST_F(ChannelTest, ReplySplitByTcpWithinThePauseIsStillReadWhole) {
    connect();
    std::vector<std::string> replies;
    channel.request("l 31\n", [&](ReplyStatus, const std::string& text) { replies.push_back(text); });
    clock.now = 5000;
    transport.receive("masa1 ma");
    // The first piece has no line feed and would count as the whole reply at 5000 + kQuietMs. The
    // rest comes one millisecond earlier and ends in a line feed, so the reply is finished on
    // arrival.
    clock.now += Channel::kQuietMs - 1;  // the rest arrives just inside the pause
    transport.receive("sa2\n");
    channel.checkQuietTail();
    EXPECT_EQ(replies, std::vector<std::string>{"masa1 masa2\n"});
    // A later pause has nothing left to finish.
    clock.now += 10 * Channel::kQuietMs;
    channel.checkQuietTail();
    EXPECT_EQ(replies.size(), 1u);
}

TEST_F(ChannelTest, LineWithoutALineFeedIsDispatchedAfterAQuietPause) {
    connect();
    ASSERT_TRUE(channel.sendCommand("s selam\n"));
    transport.takeWritten();
    ASSERT_TRUE(channel.sendCommand("s ikinci\n"));
    clock.now = 100;
    transport.receive("s <a> ya");
    clock.now += 20;
    transport.receive("rim");
    EXPECT_TRUE(handler.seen.empty());
    // The check comes a full pause after the second piece, at 120 + kQuietMs, and not merely after
    // the first one at 100.
    clock.now += Channel::kQuietMs;
    channel.checkQuietTail();
    // Whole, released the pacing letter, and the queued command went out.
    EXPECT_EQ(handler.seen, std::vector<std::string>{"s:<a> yarim"});
    EXPECT_EQ(transport.takeWritten(), "s ikinci\n");
}

// Requests share the queue with commands, so "c" is held until the s line has come. After that the
// answer "c" is handed to the caller as reply text.
TEST_F(ChannelTest, RequestsQueueBehindAPendingCommand) {
    connect();
    channel.sendCommand("s selam\n");
    std::string reply;
    channel.request("c \n", [&](ReplyStatus, const std::string& text) { reply = text; });
    EXPECT_EQ(transport.takeWritten(), "s selam\n");
    transport.receive("s <ben> selam\n");
    EXPECT_EQ(transport.takeWritten(), "c \n");
    transport.receive("c\n");
    EXPECT_EQ(reply, "c\n");
}

// The answer to a login starts with 1 here and not with the command's own letter, so awaiting a
// letter could not work. The second call is refused while the first waits, and it writes nothing:
// the command is found only once below.
TEST_F(ChannelTest, DirectRequestRecordsNoLetterAndOnlyOneAtATime) {
    connect();
    std::string reply;
    ASSERT_TRUE(channel.requestDirect("a ali abc\n", [&](ReplyStatus, const std::string& t) { reply = t; }));
    EXPECT_FALSE(channel.requestDirect("a ali abc\n", [](ReplyStatus, const std::string&) {}));
    EXPECT_EQ(channel.pendingReplyLetter(), 0);
    EXPECT_EQ(transport.takeWritten(), "a ali abc\n");
    transport.receive("1 0a0b0c0d\n");
    EXPECT_EQ(reply, "1 0a0b0c0d\n");
}

TEST_F(ChannelTest, ConnectionEndedDropsTheRestOfTheBlock) {
    connect();
    // z 4 is no end kind, so the block goes on to the next chat line. z 2 ends the connection, and
    // the line behind it is not handled.
    transport.receive("s <a> once\nz 4\ns <a> sonra\nz 2\ns <a> hic\n");
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"s:<a> once", "s:<a> sonra", "z:2"}));
}

// The unterminated last line is still dispatched when the peer closes. It starts with the awaited
// s, yet "s iki" is dropped with the queue and not kept for a later connection.
TEST_F(ChannelTest, PeerCloseDeliversTheTailAndDropsEverythingElse) {
    connect();
    channel.sendCommand("s bir\n");
    channel.sendCommand("s iki\n");
    transport.receive("s <a> son");
    transport.peerClose();
    EXPECT_EQ(handler.seen, std::vector<std::string>{"s:<a> son"});
    EXPECT_EQ(observer.events, (std::vector<std::string>{"connected", "lost"}));
    EXPECT_EQ(channel.queuedCommands(), 0u);
    EXPECT_FALSE(channel.sendCommand("s uc\n"));
}

TEST_F(ChannelTest, PeerCloseWhileAwaitingAReplyTellsTheCaller) {
    connect();
    // Starting from Ok makes a callback that never comes, or reports the wrong status, show up in
    // the checks below.
    ReplyStatus status = ReplyStatus::Ok;
    int calls = 0;
    channel.request("l 31\n", [&](ReplyStatus s, const std::string& text) {
        status = s;
        EXPECT_TRUE(text.empty());
        ++calls;
    });
    transport.peerClose();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, ReplyStatus::ConnectionGone);
}

TEST_F(ChannelTest, OverlongLineCutsTheConnection) {
    connect();
    transport.receive(std::string(zarn::net::LineFramer::kMaxLineLength + 1, 'a'));
    EXPECT_EQ(channel.state(), Channel::State::Closed);
    EXPECT_EQ(observer.events.back(), "protocol");
    EXPECT_GE(transport.closes, 1);
}

TEST_F(ChannelTest, HandlerClosingTheConnectionStopsTheBlock) {
    connect();
    // The channel is closed while its own receive is still on the stack, so the loop over the
    // block has to look at the state again after each handler call.
    handler.onChat = [&](const std::string&) { channel.close(); };
    transport.receive("s <a> bir\ns <a> iki\n");
    EXPECT_EQ(handler.seen, std::vector<std::string>{"s:<a> bir"});
    EXPECT_EQ(channel.state(), Channel::State::Closed);
}

// When the outer handler returns, the channel is open again, but on another connection. Looking at
// the state alone would let the old block go on and dispatch kayip, so the old bytes have to be
// told apart from the new ones.
TEST_F(ChannelTest, HandlerReopeningTheConnectionGetsOnlyTheNewConnectionsLines) {
    connect();
    handler.onChat = [&](const std::string& text) {
        if (text == "<a> eski") {
            channel.open("okey.example", 27);  // as after a new login from inside a handler
            transport.connect();
            transport.receive("s <b> yeni\n");
        }
    };
    transport.receive("s <a> eski\ns <a> kayip\n");
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"s:<a> eski", "s:<b> yeni"}));
    EXPECT_EQ(channel.state(), Channel::State::Open);
    EXPECT_TRUE(channel.sendCommand("s tamam\n"));
    EXPECT_EQ(transport.takeWritten(), "s tamam\n");
}

// An s line would normally release the queued "s iki". After shutDown it neither writes nor
// reaches the handler, and open no longer gets to the transport: the one counted open is from
// connect().
TEST_F(ChannelTest, ShutdownEndsWaitsWithoutWriting) {
    connect();
    channel.sendCommand("s bir\n");
    channel.sendCommand("s iki\n");
    transport.takeWritten();
    channel.shutDown();
    EXPECT_FALSE(channel.sendCommand("s uc\n"));
    transport.receive("s <a> bir\n");
    EXPECT_EQ(transport.takeWritten(), "");
    EXPECT_TRUE(handler.seen.empty());
    channel.open("okey.example", 27);
    EXPECT_EQ(transport.opens, 1);
}

// The s of the old connection will never be answered on the new one. If it stayed pending, the
// next command would queue for good.
TEST_F(ChannelTest, NewConnectionClearsThePendingLetter) {
    connect();
    channel.sendCommand("s bir\n");
    EXPECT_EQ(channel.pendingReplyLetter(), 's');
    connect();
    EXPECT_EQ(channel.pendingReplyLetter(), 0);
    EXPECT_TRUE(channel.sendCommand("s iki\n"));
    EXPECT_EQ(transport.takeWritten(), "s iki\n");
}

}  // namespace
