#pragma once
// Where the remembered password digest is kept. The digest is a login credential: it goes into
// the OS keychain when one answers, otherwise into the settings file, which is readable by the
// user alone. It is never written anywhere else and never logged.
//
// Keychains answer asynchronously (and a locked one may ask the user first), so every read
// answers through a callback; writes and removals are fire-and-forget.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Ports.h"

namespace zarn::lobby {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    /// The stored digest, or nullopt when none is stored. `done` may run before this returns.
    virtual void readDigest(std::function<void(std::optional<std::string>)> done) = 0;
    virtual void writeDigest(std::string_view digest) = 0;
    virtual void removeDigest() = 0;
};

/// An OS keychain holding one secret. Every call answers exactly once, now or later.
class KeychainBackend {
public:
    enum class Result {
        Ok,
        NotFound,     // the keychain answered: nothing is stored
        Unavailable,  // no keychain answered (none running, access refused, no answer in time)
    };
    virtual ~KeychainBackend() = default;
    virtual void read(std::function<void(Result, std::string value)> done) = 0;
    virtual void write(std::string value, std::function<void(Result)> done) = 0;
    virtual void remove(std::function<void(Result)> done) = 0;
};

/// The keychain first; the settings value "k" where no keychain answers. A digest written to the
/// keychain is removed from the settings file, so it never lives in both for long.
class KeychainSecretStore final : public SecretStore {
public:
    /// Neither is owned; both must outlive the store, and the keychain must drop its pending
    /// answers when it is destroyed.
    KeychainSecretStore(KeychainBackend& keychain, app::SettingsPort& fallback);

    void readDigest(std::function<void(std::optional<std::string>)> done) override;
    void writeDigest(std::string_view digest) override;
    void removeDigest() override;

private:
    std::optional<std::string> fileDigest() const;

    KeychainBackend& keychain_;
    app::SettingsPort& fallback_;
    std::uint64_t lastChange_ = 0;  // numbers writes and removals, so a late answer never undoes a newer one
};

}  // namespace zarn::lobby
