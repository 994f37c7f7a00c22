// The remembered digest: in the keychain when one answers, in the settings file otherwise.
#include <gtest/gtest.h>

#include "support/FakeKeychain.h"
#include "app/ClientSettings.h"
#include "lobby/SecretStore.h"
#include "support/FakePorts.h"

namespace {

const std::string kDigestKey(zarn::app::keys::kPasswordDigest);

class SecretStoreTest : public ::testing::Test {
protected:
    std::optional<std::string> read() {
        // A marker that differs from every digest used here and from nullopt. It tells "the
        // callback has not run" apart from "the store answered that there is none".
        std::optional<std::string> result = std::string("(no answer)");
        store.readDigest([&](std::optional<std::string> digest) { result = std::move(digest); });
        return result;
    }

    zarn::testing::FakeKeychain keychain;
    zarn::testing::FakeSettings file;
    zarn::lobby::KeychainSecretStore store{keychain, file};
};

TEST_F(SecretStoreTest, AnAnsweringKeychainKeepsTheDigestOutOfTheFile) {
    file.values[kDigestKey] = "old";  // remembered earlier while no keychain answered
    // A successful keychain write also has to clear the older copy in the file, or the digest
    // would stay readable there.
    store.writeDigest("d1");
    EXPECT_EQ(keychain.stored, "d1");
    EXPECT_FALSE(file.values.contains(kDigestKey));
    EXPECT_EQ(read(), "d1");
}

TEST_F(SecretStoreTest, WithoutAKeychainTheFileHoldsIt) {
    keychain.available = false;
    EXPECT_EQ(read(), std::nullopt);
    store.writeDigest("d1");
    EXPECT_EQ(file.values.at(kDigestKey), "d1");
    EXPECT_EQ(read(), "d1");
    store.removeDigest();
    EXPECT_EQ(read(), std::nullopt);
}

TEST_F(SecretStoreTest, AnEmptyKeychainFallsBackToADigestInTheFile) {
    // The keychain is available but holds nothing, so the read goes on to the file.
    file.values[kDigestKey] = "d0";
    EXPECT_EQ(read(), "d0");
}

TEST_F(SecretStoreTest, RemovingClearsBoth) {
    keychain.stored = "d1";
    file.values[kDigestKey] = "d0";
    // Both copies must go: with only the keychain cleared, the next read would fall back to "d0".
    store.removeDigest();
    EXPECT_FALSE(keychain.stored);
    EXPECT_FALSE(file.values.contains(kDigestKey));
    EXPECT_EQ(read(), std::nullopt);
}

TEST_F(SecretStoreTest, ALateFailedWriteDoesNotBringBackARemovedDigest) {
    keychain.available = false;
    keychain.deferred = true;
    // The write is still pending when the removal comes. Its failure, delivered by answerAll,
    // would normally put "d1" in the file, so the store has to notice that a removal came after
    // it.
    store.writeDigest("d1");
    store.removeDigest();
    keychain.answerAll();
    EXPECT_FALSE(file.values.contains(kDigestKey));
}

TEST_F(SecretStoreTest, AReadAnswersWhenTheKeychainDoes) {
    keychain.stored = "d1";
    keychain.deferred = true;
    EXPECT_EQ(read(), "(no answer)");
    std::optional<std::string> later;
    store.readDigest([&](std::optional<std::string> digest) { later = std::move(digest); });
    keychain.answerAll();
    EXPECT_EQ(later, "d1");
}

}  // namespace
