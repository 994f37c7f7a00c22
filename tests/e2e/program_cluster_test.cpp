// The whole program on a service of three nodes: the client connects to the first node, and the
// table it enters ("masa1") is hosted by the second, so its session runs there and every line of
// the hand travels between the nodes over the bus. The scenario is the one the single server
// plays: a hand with the mouse, the connection cut and the hand found again (the session moves to
// the table's node a second time and takes back its kept seat), chat, a vote, standing up.
#include <gtest/gtest.h>

#include "cluster/ClusterFixture.h"
#include "e2e/Scenario.h"

namespace zarn::e2e {
namespace {

TEST(ProgramOnThreeNodes, APlayerOnOneNodePlaysAHandAtATableHostedOnAnother) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testing::Service service;
    QString error;
    ASSERT_TRUE(service.start(3, {"--bot-delay", "0", "--bot-think", "40", "--turn-timeout", "200"}, &error))
        << error.toStdString();
    ServerProcess shortClock;
    ASSERT_TRUE(
        shortClock.start(folder.filePath(QStringLiteral("short-clock.db")), &error,
                         {"--turn-timeout", QString::number(kShortTurnSeconds), "--first-turn-extra", "0"}))
        << error.toStdString();

    // Someone on the second node opens "masa1" and leaves it to the player once the player is in.
    std::unique_ptr<testing::LineClient> host = service.loggedIn(1, "masasahibi");
    ASSERT_TRUE(host);
    ASSERT_EQ(host->ask("g masa1 * 0000 0"), "g 0 5 masasahibi(1500)");
    testing::LineClient* owner = host.get();
    owner->onLine = [owner](const std::string& line) {
        if (line.rfind("g deneme(", 0) == 0) {
            owner->send("c ");
        }
    };
    auto watcher = service.loggedIn(0, "bakici");
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(testing::waitUntil(
        [&] {
            const std::optional<std::string> list = watcher->ask("l 30");
            return list && list->find("masa1") != std::string::npos;
        },
        8000))
        << "the first node does not list the second node's table";

    runScenario(service.port(0), shortClock.port, folder.path());

    EXPECT_TRUE(owner->waitForPrefix("g deneme(", 10)) << "the player did not enter the remote table";
    for (const auto& node : service.nodes) {
        EXPECT_TRUE(node->running());
    }
}

}  // namespace
}  // namespace zarn::e2e
