// The client's own connection core (socket transport, paced channel, dispatcher, protocol codec;
// no widgets) logs in, joins a table, sits down and plays against the real server over loopback.
// Bots fill the other seats at once; the client's decisions come from the bot brain.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include "net/Channel.h"
#include "net/Dispatcher.h"
#include "platform/QtTransport.h"
#include "server/BotBrain.h"
#include "server/NetworkServer.h"
#include "server/SqliteAccountStore.h"

namespace zarn::server {
namespace {

// Plays through the dispatcher: every parsed message goes to the brain as the line it came as.
class PlayingHandler final : public net::MessageHandler {
public:
    net::Channel* channel = nullptr;
    BotBrain brain;
    std::optional<net::SeatReply> seat;
    int deals = 0;
    int finishes = 0;
    int scoreUpdates = 0;
    int rejected = 0;
    bool gameStarted = false;

    std::string_view ownUserName() const override { return "ali"; }
    void onSeatReply(const net::SeatReply& m) override {
        seat = m;
        feed(line::seat(m.seat.value_or(0), m.pairedGame.value_or(false), m.startPointsIndex.value_or(0),
                        m.showRackAllowed.value_or(false)));
    }
    void onGameStart(const net::GameStart& m) override {
        gameStarted = true;
        feed(line::gameStart(m.names, m.ratings, m.characters));
    }
    void onDeal(const net::Deal& m) override {
        ++deals;
        feed(line::deal(m.indicator, m.tiles));
    }
    void onTileMove(const net::TileMove& m) override {
        if (m.kind == net::MoveKind::Finish) {
            ++finishes;
            feed(line::finish(*m.tile, *m.rack, m.slot));
        } else {
            feed(line::move(m.tile, m.kind));
        }
    }
    void onScoreUpdate(const net::ScoreUpdate& m) override {
        ++scoreUpdates;
        feed(line::scores(m.scores));
    }
    void onDoublesNotice(const net::DoublesNotice&) override { feed("d"); }
    void onRejectedLine(std::string_view, std::string_view) override { ++rejected; }

private:
    void feed(const std::string& text) {
        brain.onLine(text);
        while (const std::optional<std::string> command = brain.nextCommand()) {
            channel->sendCommand(*command + '\n');
        }
    }
};

class Observer final : public net::ChannelObserver {
public:
    bool connected = false;
    bool lost = false;
    void channelConnected() override { connected = true; }
    void channelLost() override { lost = true; }
    void channelError() override { lost = true; }
};

TEST(EndToEnd, TheClientCoreLogsInJoinsSitsAndPlaysOverLoopback) {
    std::unique_ptr<AccountStore> accounts = SqliteAccountStore::open(":memory:", false, nullptr);
    EngineConfig config;
    config.openRegistration = true;
    config.botFillDelayMs = 0;
    config.botMoveDelayMs = 0;
    config.hashCost = HashCost::Minimal;
    config.seed = 11;
    NetworkServer server(config, *accounts, 16);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    PlayingHandler handler;
    Observer observer;
    platform::QtTransport transport;
    platform::SteadyClock clock;
    net::Dispatcher dispatcher(handler);
    net::Channel channel(transport, dispatcher, clock, observer);
    handler.channel = &channel;

    channel.open("127.0.0.1", server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.connected; }, 10'000));

    std::optional<std::string> loginReply;
    ASSERT_TRUE(channel.requestDirect(*net::loginCommand("ali", std::string(64, 'c')),
                                      [&](net::ReplyStatus, const std::string& text) { loginReply = text; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginReply.has_value(); }, 10'000));
    const net::LoginReply login = net::parseLoginReply(*loginReply);
    ASSERT_FALSE(login.refused);
    std::array<std::uint8_t, 4> token{};
    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_TRUE(login.tokenBytes[k].has_value());
        token[k] = static_cast<std::uint8_t>(*login.tokenBytes[k] + config.tokenAddends[k]);
    }

    std::optional<std::string> entryReply;
    ASSERT_TRUE(channel.request(*net::joinTableCommand("masa", "*"),
                                [&](net::ReplyStatus, const std::string& text) { entryReply = text; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryReply.has_value(); }, 10'000));
    const net::TableEntryReply entry = net::parseTableEntryReply(*entryReply);
    ASSERT_EQ(entry.status, net::TableEntryReply::Status::Entered);
    EXPECT_EQ(entry.entries, std::vector<std::string>{"ali(1500)"});

    ASSERT_TRUE(channel.sendCommand(*net::startCommand(21, token)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.seat.has_value(); }, 10'000));
    EXPECT_EQ(handler.seat->seat, 1);

    // Bots sit down at once and the game runs; wait for finished hands with their scores.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.scoreUpdates >= 2 || observer.lost; }, 60'000));
    EXPECT_FALSE(observer.lost);
    EXPECT_TRUE(handler.gameStarted);
    EXPECT_GE(handler.deals, 2);
    EXPECT_GE(handler.finishes, 2);
    EXPECT_EQ(handler.rejected, 0);
    EXPECT_EQ(handler.brain.refusals(), 0);
    channel.close();
}

EngineConfig rawConfig() {
    EngineConfig config;
    config.openRegistration = true;
    config.hashCost = HashCost::Minimal;
    config.seed = 12;
    return config;
}

// A peer that never logs in and streams line feeds is cut off at its first one, however many it
// sends.
TEST(EndToEndSockets, AStreamOfEmptyLinesIsCutOff) {
    std::unique_ptr<AccountStore> accounts = SqliteAccountStore::open(":memory:", false, nullptr);
    NetworkServer server(rawConfig(), *accounts, 16);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(peer.waitForConnected(10'000));
    const QByteArray block(64 * 1024, '\n');
    for (int k = 0; k < 64 && peer.state() == QAbstractSocket::ConnectedState; ++k) {
        peer.write(block);  // 4 MiB at the most
        QTest::qWait(5);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.state() == QAbstractSocket::UnconnectedState; }, 10'000));
}

// Lines sent right behind a login wait, unread beyond the engine's cap, while the password is
// checked on another thread; then the socket is read again and every line is answered.
TEST(EndToEndSockets, LinesBehindALoginWaitForThePasswordCheckAndAreAllAnswered) {
    std::unique_ptr<AccountStore> accounts = SqliteAccountStore::open(":memory:", false, nullptr);
    EngineConfig config = rawConfig();
    config.maxLineLength = 100;
    config.maxPendingInput = 128;
    NetworkServer server(config, *accounts, 16);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(peer.waitForConnected(10'000));
    QByteArray bytes = "a ali " + QByteArray(64, 'c') + '\n';
    for (int k = 0; k < 30; ++k) {
        bytes += "l 30\n";  // 150 bytes behind the login: more than the cap
    }
    peer.write(bytes);
    QByteArray received;
    const auto lines = [&] { return received.count('\n'); };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            received += peer.readAll();
            return lines() >= 31 || peer.state() != QAbstractSocket::ConnectedState;
        },
        10'000));
    EXPECT_EQ(lines(), 31) << received.toStdString();
    EXPECT_TRUE(received.startsWith("ok "));
    EXPECT_EQ(peer.state(), QAbstractSocket::ConnectedState);
}

}  // namespace
}  // namespace zarn::server
