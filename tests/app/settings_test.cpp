#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/ClientSettings.h"
#include "app/QtSettingsStore.h"
#include "support/FakePorts.h"

namespace {

using zarn::app::ClientSettings;
namespace keys = zarn::app::keys;

TEST(ClientSettings, DefaultsWhenNothingIsStored) {
    zarn::testing::FakeSettings store;
    const ClientSettings settings(store);
    EXPECT_EQ(settings.serverHost(), "localhost");
    EXPECT_EQ(settings.serverPort(), 27);
    EXPECT_EQ(settings.webBaseAddress(), "http://localhost");
    EXPECT_EQ(settings.characterNumber(), 21);
    EXPECT_EQ(settings.tokenAddends(), zarn::app::kDefaultTokenAddends);
}

TEST(ClientSettings, StoredValuesAndTheirFaults) {
    struct Case {
        const char* port;
        int expectedPort;
    };
    for (const Case c : {Case{"4000", 4000}, Case{"0", 27}, Case{"70000", 27}, Case{"12ab", 27}, Case{"", 27}}) {
        zarn::testing::FakeSettings store;
        store.setText(keys::kServerPort, c.port);
        EXPECT_EQ(ClientSettings(store).serverPort(), c.expectedPort) << c.port;
    }
    zarn::testing::FakeSettings store;
    store.setText(keys::kWebBase, "https://okey.example/");
    store.setText(keys::kCharacter, "x");
    store.setText(keys::kTokenAddends, "0102a0ff");
    ClientSettings settings(store);
    EXPECT_EQ(settings.webBaseAddress(), "https://okey.example");
    EXPECT_EQ(settings.characterNumber(), 21);
    EXPECT_EQ(settings.tokenAddends(), (zarn::app::TokenAddends{0x01, 0x02, 0xa0, 0xff}));
    store.setText(keys::kTokenAddends, "01020304zz");
    EXPECT_EQ(settings.tokenAddends(), zarn::app::kDefaultTokenAddends);
    settings.setCharacterNumber(7);
    EXPECT_EQ(settings.characterNumber(), 7);
}

TEST(QtSettingsStore, ProfileFileIsReadableByTheUserAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("profile.ini"));
    {
        zarn::app::QtSettingsStore store(path);
        store.setText(keys::kPasswordDigest, std::string(64, 'a'));
        store.setText(keys::kServerPort, "4000");
        EXPECT_EQ(store.text(keys::kServerPort), "4000");
        store.remove(keys::kServerPort);
        EXPECT_FALSE(store.text(keys::kServerPort).has_value());
    }
    const QFile::Permissions perms = QFile::permissions(path);
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    zarn::app::QtSettingsStore again(path);
    EXPECT_EQ(again.text(keys::kPasswordDigest), std::string(64, 'a'));
}

}  // namespace
