// The real keychain backend where no secret service runs (no session bus): it answers, at once
// or after its wait, and never leaves a caller waiting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "platform/QtKeychainBackend.h"

namespace {

using Result = zarn::lobby::KeychainBackend::Result;

class HeadlessKeychain : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // As on a headless machine: no session bus, no display to start one from.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    zarn::platform::QtKeychainBackend keychain{QStringLiteral("ZarnOkeyTest"), QStringLiteral("unit-test"),
                                            3000};
};

TEST_F(HeadlessKeychain, EveryCallAnswersOnceAsUnavailable) {
    std::vector<Result> answers;
    keychain.read([&](Result r, std::string value) {
        answers.push_back(r);
        EXPECT_TRUE(value.empty());
    });
    keychain.write("secret", [&](Result r) { answers.push_back(r); });
    keychain.remove([&](Result r) { answers.push_back(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, 10'000));
    EXPECT_EQ(answers, (std::vector<Result>{Result::Unavailable, Result::Unavailable, Result::Unavailable}));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.size(), 3u);
}

}  // namespace
