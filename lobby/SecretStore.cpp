#include "lobby/SecretStore.h"

#include "app/ClientSettings.h"

namespace zarn::lobby {

KeychainSecretStore::KeychainSecretStore(KeychainBackend& keychain, app::SettingsPort& fallback)
    : keychain_(keychain), fallback_(fallback) {}

std::optional<std::string> KeychainSecretStore::fileDigest() const {
    auto digest = fallback_.text(app::keys::kPasswordDigest);
    if (!digest || digest->empty()) {
        return std::nullopt;
    }
    return digest;
}

void KeychainSecretStore::readDigest(std::function<void(std::optional<std::string>)> done) {
    keychain_.read([this, done = std::move(done)](KeychainBackend::Result result, std::string value) {
        if (result == KeychainBackend::Result::Ok && !value.empty()) {
            done(std::move(value));
            return;
        }
        // Nothing in the keychain, or no keychain: a digest remembered while none answered.
        done(fileDigest());
    });
}

void KeychainSecretStore::writeDigest(std::string_view digest) {
    const std::uint64_t change = ++lastChange_;
    keychain_.write(std::string(digest),
                    [this, change, value = std::string(digest)](KeychainBackend::Result result) {
                        if (result == KeychainBackend::Result::Ok) {
                            fallback_.remove(app::keys::kPasswordDigest);
                            return;
                        }
                        // Only when nothing newer was asked for meanwhile: a late failure must not bring back
                        // a digest that "Beni hatırla" has since removed.
                        if (change == lastChange_) {
                            fallback_.setText(app::keys::kPasswordDigest, value);
                        }
                    });
}

void KeychainSecretStore::removeDigest() {
    ++lastChange_;
    fallback_.remove(app::keys::kPasswordDigest);
    keychain_.remove([](KeychainBackend::Result) {});
}

}  // namespace zarn::lobby
