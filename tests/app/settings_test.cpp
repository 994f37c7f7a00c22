/*
 * Checks how client settings are read, defaulted and written, first over an in-memory store and
 * then through the Qt store with a real file. The settings object works on the store it was given,
 * so a text changed in the store shows in the next read of a living object. Damaged texts lead
 * back to the default instead of failing. The file tests write in an inner scope and read through
 * a second store on the same path, so the values compared there have passed through the file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/ClientSettings.h"
#include "platform/QtSettingsStore.h"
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
    EXPECT_TRUE(settings.soundOn());
    EXPECT_TRUE(settings.turnAlertOn());
    // A window geometry has no default of its own: nothing stored reads as empty text.
    EXPECT_EQ(settings.windowGeometry(zarn::app::RememberedWindow::Table), "");
}

TEST(ClientSettings, StoredValuesAndTheirFaults) {
    struct Case {
        const char* port;
        int expectedPort;
    };
    // Port 0 and 70000, which is above the highest port 65535, are refused like text that is not
    // wholly a number: "12ab" gives 27, not 12.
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
    // The slash at the end of the stored address is dropped on reading.
    EXPECT_EQ(settings.webBaseAddress(), "https://okey.example");
    EXPECT_EQ(settings.characterNumber(), 21);
    // Each pair of hex digits makes one addend, so "0102a0ff" gives 0x01, 0x02, 0xa0, 0xff.
    EXPECT_EQ(settings.tokenAddends(), (zarn::app::TokenAddends{0x01, 0x02, 0xa0, 0xff}));
    // The first eight digits alone would be valid, but the trailing "zz" makes the whole text
    // count as damaged, and all the defaults come back.
    store.setText(keys::kTokenAddends, "01020304zz");
    EXPECT_EQ(settings.tokenAddends(), zarn::app::kDefaultTokenAddends);
    // Writing replaces the damaged "x", so the next read no longer falls back to 21.
    settings.setCharacterNumber(7);
    EXPECT_EQ(settings.characterNumber(), 7);
}

TEST(ClientSettings, TheTableWindowsSwitches) {
    struct Case {
        const char* stored;
        bool expected;
    };
    // Only a clear "off" turns a switch off; a damaged value keeps the default, which is on.
    for (const Case c : {Case{"0", false}, Case{"false", false}, Case{"1", true}, Case{"true", true},
                         Case{"", true}, Case{"nein", true}}) {
        zarn::testing::FakeSettings store;
        store.setText(keys::kSound, c.stored);
        store.setText(keys::kTurnAlert, c.stored);
        const ClientSettings settings(store);
        EXPECT_EQ(settings.soundOn(), c.expected) << c.stored;
        EXPECT_EQ(settings.turnAlertOn(), c.expected) << c.stored;
    }
    zarn::testing::FakeSettings store;
    ClientSettings settings(store);
    settings.setSoundOn(false);
    EXPECT_FALSE(settings.soundOn());
    EXPECT_TRUE(settings.turnAlertOn());  // each switch has its own key
    settings.setTurnAlertOn(false);
    settings.setSoundOn(true);
    EXPECT_TRUE(settings.soundOn());
    EXPECT_FALSE(settings.turnAlertOn());
    // The key names are spelled out here instead of using the constants, so renaming a key, which
    // would lose the choices already saved in profiles, fails the test.
    EXPECT_EQ(store.values.at("ui/sound"), "1");
    EXPECT_EQ(store.values.at("ui/turn-alert"), "0");
}

TEST(ClientSettings, WindowGeometriesSurviveTheIniFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("profile.ini"));
    using zarn::app::RememberedWindow;
    // Base64 text carries "/", "+" and "=", which the INI format must keep as they are.
    const std::string table = "AdnQywADAAAAAAAA/+//AAAAPw==";
    // This value ends in two "=" signs, while the one above holds "/" and "+" and ends in the same
    // padding.
    const std::string lobby = "AdnQywADAAAAAAB+AAAAZA==";
    {
        zarn::platform::QtSettingsStore store(path);
        ClientSettings settings(store);
        settings.setWindowGeometry(RememberedWindow::Table, table);
        settings.setWindowGeometry(RememberedWindow::Lobby, lobby);
        settings.setSoundOn(false);
    }
    zarn::platform::QtSettingsStore again(path);
    const ClientSettings settings(again);
    EXPECT_EQ(settings.windowGeometry(RememberedWindow::Table), table);
    EXPECT_EQ(settings.windowGeometry(RememberedWindow::Lobby), lobby);
    // A window that was never saved stays empty even though the other two are stored, since each
    // has its own entry.
    EXPECT_EQ(settings.windowGeometry(RememberedWindow::PartnerRack), "");
    EXPECT_FALSE(settings.soundOn());
    EXPECT_TRUE(settings.turnAlertOn());
}

TEST(QtSettingsStore, ProfileFileIsReadableByTheUserAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("profile.ini"));
    {
        zarn::platform::QtSettingsStore store(path);
        store.setText(keys::kPasswordDigest, std::string(64, 'a'));
        store.setText(keys::kServerPort, "4000");
        EXPECT_EQ(store.text(keys::kServerPort), "4000");
        store.remove(keys::kServerPort);
        // A removed key reads as no value at all, which differs from an empty text.
        EXPECT_FALSE(store.text(keys::kServerPort).has_value());
    }
    const QFile::Permissions perms = QFile::permissions(path);
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    // The three flags are joined into one mask, so a single one of them being set fails the check.
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    zarn::platform::QtSettingsStore again(path);
    // The restricted file must still be readable by its owner through a new store, with the digest
    // unchanged.
    EXPECT_EQ(again.text(keys::kPasswordDigest), std::string(64, 'a'));
}

}  // namespace
