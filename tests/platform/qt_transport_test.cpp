// The real socket transport against a tiny loopback server inside the test.
#include "platform/QtTransport.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "net/Channel.h"
#include "support/FakeNet.h"

namespace {

using zarn::net::Channel;

// Keeps the callbacks in arrival order, so a test can check both which came and that none came
// twice.
struct Observer : zarn::net::ChannelObserver {
    void channelConnected() override { events.push_back("connected"); }
    void channelError() override { events.push_back("error"); }
    void channelLost() override { events.push_back("lost"); }
    std::vector<std::string> events;
};

class LoopbackTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so handler, transport, clock and observer exist
    // before dispatcher and channel take them; moving channel up would hand it objects not yet
    // built.
    LoopbackTest() : dispatcher(handler), channel(transport, dispatcher, clock, observer) {}

    // Port 0 lets the system choose a free port, which serverPort() then reports.
    void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }

    /// Connects the channel and returns the server's end of the connection.
    QTcpSocket* connectPeer() {
        channel.open("127.0.0.1", server.serverPort());
        // Both ends are awaited, since the client may be connected before the server has queued
        // its socket, and nextPendingConnection() would then return null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return channel.isActive() && server.hasPendingConnections(); }, 5000));
        QTcpSocket* peer = server.nextPendingConnection();
        EXPECT_NE(peer, nullptr);
        return peer;
    }

    // Pushes the bytes out before returning, so that two calls make two separate writes.
    static void send(QTcpSocket* peer, const char* bytes) {
        peer->write(bytes);
        peer->flush();
        peer->waitForBytesWritten(1000);
    }

    QTcpServer server;
    zarn::platform::QtTransport transport;
    zarn::platform::SteadyClock clock;
    Observer observer;
    zarn::testing::RecordingHandler handler;
    zarn::net::Dispatcher dispatcher;
    Channel channel;
};

// The second write holds the end of one line and all of the next.
TEST_F(LoopbackTest, LineSplitAcrossWritesArrivesWholeWithItsCarriageReturn) {
    QTcpSocket* peer = connectPeer();
    ASSERT_NE(peer, nullptr);
    send(peer, "s <a> mer");
    send(peer, "haba\r\ng ali(1500)\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.seen.size() == 2; }, 5000));
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"s:<a> merhaba\r", "g:ali(1500)"}));
}

TEST_F(LoopbackTest, CommandsReachThePeerPacedByTheirAnswer) {
    QTcpSocket* peer = connectPeer();
    ASSERT_NE(peer, nullptr);
    channel.sendCommand("s selam\n");
    channel.sendCommand("d \n");
    QByteArray got;
    // The first command is 8 bytes long and the second 3, so the waits end at 8 and 11; the second
    // may leave only after the answer to the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { got += peer->readAll(); return got.size() >= 8; }, 5000));
    EXPECT_EQ(got, QByteArray("s selam\n"));
    send(peer, "s <ben> selam\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { got += peer->readAll(); return got.size() >= 11; }, 5000));
    EXPECT_EQ(got, QByteArray("s selam\nd \n"));
}

TEST_F(LoopbackTest, RefusedConnectionIsAnError) {
    // Listening and closing again yields a port number with no listener behind it.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    channel.open("127.0.0.1", port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !observer.events.empty(); }, 5000));
    EXPECT_EQ(observer.events, std::vector<std::string>{"error"});
    EXPECT_EQ(channel.state(), Channel::State::Closed);
}

TEST_F(LoopbackTest, ServerCloseIsNoticedAtOnceAndTheLastPieceDelivered) {
    QTcpSocket* peer = connectPeer();
    ASSERT_NE(peer, nullptr);
    // No line feed follows, so this piece has to be delivered when the connection closes.
    send(peer, "s <a> hoscakal");
    peer->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.events.size() == 2; }, 5000));
    EXPECT_EQ(observer.events, (std::vector<std::string>{"connected", "lost"}));
    EXPECT_EQ(handler.seen, std::vector<std::string>{"s:<a> hoscakal"});
    EXPECT_FALSE(channel.sendCommand("s sonra\n"));
}

}  // namespace
