// Three server nodes on one PostgreSQL and one Redis, all real processes on loopback: a player on
// any node sees and enters tables of every node, talks to people on other nodes, and plays at a
// table hosted elsewhere with the lines relayed in order; and the service rides out a node killed
// mid-game, the bus going away and the database going away.
#include <gtest/gtest.h>

#include <algorithm>

#include "cluster/ClusterFixture.h"

namespace zarn::testing {
namespace {

// Quick bots that fill the empty seats a second after someone sits, and a short turn clock: a
// person who does nothing is played for after one second.
const QStringList kGameOptions{"--bot-delay", "1", "--bot-think", "20", "--turn-timeout", "1",
                               "--first-turn-extra", "0", "--stand-in-after", "1"};
constexpr int kHandMs = 60000;  // the longest a hand of bots and stand-ins may take here

bool isDiscard(const std::string& line) {
    return line.size() == 7 && line.rfind("p ", 0) == 0 && line[6] == '3';
}
bool isHandEnd(const std::string& line) {
    return line.rfind("<> ", 0) == 0;
}
std::vector<std::string> discards(const LineClient& c) {
    std::vector<std::string> out;
    std::copy_if(c.lines.begin(), c.lines.end(), std::back_inserter(out), isDiscard);
    return out;
}

class ServiceOfThreeNodes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        service_ = new Service;
        QString error;
        started_ = service_->start(3, kGameOptions, &error);
        startError_ = error.toStdString();
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(started_) << startError_; }
    Service& service() { return *service_; }

    /// Waits until node `k` lists `table` (or, with `listed` false, no longer does).
    bool listedOn(int k, const std::string& table, bool listed = true, int timeoutMs = 8000) {
        auto probe = service().loggedIn(k, "gozcu" + std::to_string(k));
        if (!probe) {
            return false;
        }
        return waitUntil(
            [&] {
                const std::optional<std::string> list = probe->ask("l 30");
                if (!list) {
                    return false;
                }
                const std::string padded = ' ' + *list + ' ';
                const bool there = padded.find(' ' + table + ' ') != std::string::npos;
                if (there != listed) {
                    QTest::qWait(100);
                }
                return there == listed;
            },
            timeoutMs);
    }

    static Service* service_;
    static bool started_;
    static std::string startError_;
};
Service* ServiceOfThreeNodes::service_ = nullptr;
bool ServiceOfThreeNodes::started_ = false;
std::string ServiceOfThreeNodes::startError_;

TEST_F(ServiceOfThreeNodes, TablesPeopleChatAndFriendsReachAcrossNodes) {
    auto ali = service().loggedIn(1, "ali");  // on n2
    auto veli = service().loggedIn(0, "veli");  // on n1
    auto can = service().loggedIn(2, "can");  // on n3
    ASSERT_TRUE(ali && veli && can);

    // A table made on n2 is listed on n1 and n3, and entered from n1 as if it were there.
    ASSERT_EQ(ali->ask("g uzakmasa * 0000 0"), "g 0 5 ali(1500)");
    ASSERT_TRUE(listedOn(0, "uzakmasa"));
    ASSERT_TRUE(listedOn(2, "uzakmasa"));
    ASSERT_EQ(veli->ask("g uzakmasa * 0000 0"), "g 0 5 ali(1500) veli(1500)");
    ASSERT_TRUE(ali->waitForLine("g veli(1500)"));

    // Table chat from the relayed player reaches the table, and the answer comes back.
    const std::size_t mark = veli->lines.size();
    veli->send("s selam \xFE\xF0\xFD");
    EXPECT_TRUE(ali->waitForLine("s <veli> selam \xFE\xF0\xFD"));
    ali->send("s merhaba");
    EXPECT_TRUE(veli->waitForLine("s <ali> merhaba", 5000, mark));

    // A private message to someone on another node reaches that person only.
    const std::size_t aliMark = ali->lines.size();
    can->send("s veli: naber");
    EXPECT_TRUE(can->waitForLine("s <can> veli: naber"));
    EXPECT_TRUE(veli->waitForLine("s <can> veli: naber", 5000, mark)) << ::testing::PrintToString(veli->lines);
    QTest::qWait(300);
    EXPECT_FALSE(ali->waitForLine("s <can> veli: naber", 10, aliMark));

    // A friend request crosses nodes; the friend list then shows the table the friend sits at.
    EXPECT_EQ(can->ask("f + ali"), "f 1 ali");
    ASSERT_TRUE(ali->waitForLine("f 0 can", 5000, aliMark));
    EXPECT_EQ(ali->ask("f y can"), "f 1 can");
    EXPECT_TRUE(waitUntil([&] { return can->ask("h 1") == "ali[uzakmasa]"; }, 5000));

    // The relayed player stands up and makes a table of their own: it is made where the session
    // now runs (n2), and n3 lists it.
    EXPECT_EQ(veli->ask("c "), "c 1");
    EXPECT_EQ(veli->ask("g ikinci * 0000 0"), "g 0 5 veli(1500)");
    EXPECT_TRUE(listedOn(2, "ikinci"));

    // Logging in on another node ends the older session with "z 1".
    auto again = service().loggedIn(2, "veli");
    ASSERT_TRUE(again);
    EXPECT_TRUE(veli->waitForLine("z 1", 5000, mark));
    EXPECT_TRUE(veli->waitClosed(5000));
}

TEST_F(ServiceOfThreeNodes, AHandAtATableOnAnotherNodeIsPlayedWithEveryLineInOrder) {
    // Two players at a table on n3: one connected there, one on n1, whose session runs on n3 and
    // every line of which reaches n1 through the bus.
    auto host = service().loggedIn(2, "evsahibi");
    auto player = service().loggedIn(0, "oyuncu");
    ASSERT_TRUE(host && player);
    ASSERT_EQ(host->ask("g oyunmasasi * 0000 0"), "g 0 5 evsahibi(1500)");
    ASSERT_TRUE(listedOn(0, "oyunmasasi"));
    ASSERT_EQ(player->ask("g oyunmasasi * 0000 0"), "g 0 5 evsahibi(1500) oyuncu(1500)");
    host->sitDown();
    player->sitDown();
    ASSERT_TRUE(player->waitForPrefix("k ", 10000)) << "the game did not start";
    ASSERT_TRUE(player->waitForPrefix("t ", 5000)) << "no deal";

    // The server plays both players' turns after their first time-out; the hand ends for both.
    ASSERT_TRUE(player->waitFor(isHandEnd, kHandMs)) << "the hand did not end";
    ASSERT_TRUE(host->waitFor(isHandEnd, 5000));
    const std::vector<std::string> seenThere = discards(*host);
    const std::vector<std::string> seenHere = discards(*player);
    EXPECT_GE(seenHere.size(), 4u);
    EXPECT_EQ(seenHere, seenThere) << "the relayed player saw the discards in another order";
    // Both were dealt a hand and both saw the same game start.
    EXPECT_EQ(host->lines[*host->waitForPrefix("k ", 10)], player->lines[*player->waitForPrefix("k ", 10)]);
}

// ---------------------------------------------------------------------------------------------
// Faults: each test puts back what it broke.
// ---------------------------------------------------------------------------------------------

class ServiceFaults : public ServiceOfThreeNodes {
protected:
    static void SetUpTestSuite() { ServiceOfThreeNodes::SetUpTestSuite(); }
};

TEST_F(ServiceFaults, ANodeKilledMidGameEndsItsOwnAndTheOtherTablesPlayOn) {
    // n2 hosts a game of a local player and a player from n1; n3 hosts a game whose player is
    // local and whose watcher comes from n1.
    auto a = service().loggedIn(1, "ayse");
    auto b = service().loggedIn(0, "bora");
    auto c = service().loggedIn(0, "cem");
    auto d = service().loggedIn(2, "deniz");
    ASSERT_TRUE(a && b && c && d);
    ASSERT_EQ(a->ask("g kalan * 0000 0"), "g 0 5 ayse(1500)");
    ASSERT_EQ(d->ask("g gidecek * 0000 0"), "g 0 5 deniz(1500)");
    ASSERT_TRUE(listedOn(0, "kalan") && listedOn(0, "gidecek"));
    ASSERT_TRUE(b->ask("g kalan * 0000 0"));
    ASSERT_TRUE(c->ask("g gidecek * 0000 0"));
    a->sitDown();
    b->sitDown();
    d->sitDown();
    ASSERT_TRUE(a->waitForPrefix("t ", 10000) && b->waitForPrefix("t ", 10000) && d->waitForPrefix("t ", 10000))
        << "the games did not start";

    service().nodes[2]->kill();

    // The watcher whose session was on n3 learns that the connection ended.
    EXPECT_TRUE(c->waitForLine("z 3", 8000));
    EXPECT_TRUE(c->waitClosed(5000));
    // n3's table leaves the listing within seconds; n2's game goes on to the end of the hand,
    // for its player there and its player from n1.
    EXPECT_TRUE(listedOn(0, "gidecek", false, 8000));
    EXPECT_TRUE(a->waitFor(isHandEnd, kHandMs));
    EXPECT_TRUE(b->waitFor(isHandEnd, 5000));
    EXPECT_TRUE(listedOn(0, "kalan"));

    // What was committed on the dead node stays: its account is there, with its password.
    QString error;
    ASSERT_TRUE(service().startNode(2, &error)) << error.toStdString();
    auto denizAgain = service().loggedIn(0, "deniz");
    EXPECT_TRUE(denizAgain);
    LineClient impostor;
    ASSERT_TRUE(impostor.connectTo(service().port(0)));
    EXPECT_EQ(impostor.login("deniz", "baska"), "0");
}

TEST_F(ServiceFaults, WithoutTheBusLoginsAreRefusedGamesGoOnAndTheNodesRecover) {
    auto player = service().loggedIn(0, "sabir");
    ASSERT_TRUE(player);
    ASSERT_EQ(player->ask("g otobus * 0000 0"), "g 0 5 sabir(1500)");
    player->sitDown();
    ASSERT_TRUE(player->waitForPrefix("t ", 10000));

    service().redis.stop();
    const std::size_t mark = player->lines.size();
    QTest::qWait(300);  // the nodes notice the closed connections at once; a moment to be sure
    LineClient late;
    ASSERT_TRUE(late.connectTo(service().port(1)));
    EXPECT_EQ(late.login("gec"), "0") << "a login went through without the bus";
    // The game at n1 goes on meanwhile.
    EXPECT_TRUE(player->waitFor([](const std::string& l) { return l.rfind("p ", 0) == 0; }, 10000, mark));

    ASSERT_TRUE(service().redis.start()) << service().redis.error().toStdString();
    EXPECT_TRUE(service().loggedIn(1, "gec", 15000)) << "n2 did not take logins again";
    EXPECT_TRUE(service().loggedIn(2, "gec2", 15000)) << "n3 did not take logins again";
}

TEST_F(ServiceFaults, WithoutTheDatabaseLoginsAreRefusedGamesGoOnAndTheNodesRecover) {
    auto player = service().loggedIn(1, "sebat");
    ASSERT_TRUE(player);
    ASSERT_EQ(player->ask("g veritabani * 0000 0"), "g 0 5 sebat(1500)");
    player->sitDown();
    ASSERT_TRUE(player->waitForPrefix("t ", 10000));

    ASSERT_TRUE(service().postgres.stop()) << service().postgres.error();
    const std::size_t mark = player->lines.size();
    LineClient late;
    ASSERT_TRUE(late.connectTo(service().port(0)));
    EXPECT_EQ(late.login("sonraki"), "0");
    EXPECT_TRUE(player->waitFor([](const std::string& l) { return l.rfind("p ", 0) == 0; }, 10000, mark));

    ASSERT_TRUE(service().postgres.start()) << service().postgres.error();
    EXPECT_TRUE(service().loggedIn(0, "sonraki", 15000)) << "n1 did not take logins again";
}

TEST_F(ServiceFaults, NodesTakeTheirSecretsFromFilesAndTrustOnlyTheirBus) {
    // A password on the command line is refused before anything starts.
    NodeProcess written;
    QStringList arguments = service().nodeArguments(5);
    const int at = static_cast<int>(arguments.indexOf("--bus"));
    arguments[at + 1] = "redis://:" + QString::fromLatin1(service().redis.password()) + "@127.0.0.1:" +
                        QString::number(service().redis.port());
    QString error;
    EXPECT_FALSE(written.start(arguments, service().environment(), &error));
    EXPECT_EQ(written.exitCode(), 2);
    EXPECT_TRUE(written.output().contains("bus-password-file"));
    EXPECT_FALSE(written.output().contains(QString::fromLatin1(service().redis.password())));

    // A node with the wrong password never joins: it takes no logins, and says why without the
    // password.
    QTemporaryDir dir;
    QFile wrong(dir.filePath("wrong"));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    wrong.write("not-the-password\n");
    wrong.close();
    QStringList outsider = service().nodeArguments(6);
    outsider[static_cast<int>(outsider.indexOf("--bus-password-file")) + 1] = wrong.fileName();
    NodeProcess node;
    ASSERT_TRUE(node.start(outsider, service().environment(), &error)) << error.toStdString();
    QTest::qWait(2500);
    LineClient client;
    ASSERT_TRUE(client.connectTo(node.port));
    EXPECT_EQ(client.login("yabanci"), "0");
    EXPECT_TRUE(node.output().contains("refused"));
    EXPECT_FALSE(node.output().contains("not-the-password"));
}

}  // namespace
}  // namespace zarn::testing
