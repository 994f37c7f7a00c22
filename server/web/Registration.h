#pragma once
// The registration form's checks. A name and a password are cleaned exactly as the client's login
// window cleans them (NormalizeInput, then the allowed characters), so the account made here is
// the one the client logs into; the digest stored is the one the client sends (PasswordDigest).

#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace zarn::server::web {

/// A password shorter than this is refused (the client's box takes at most 23 characters).
inline constexpr int kMinPasswordLength = 6;

struct RegistrationCheck {
    std::string name;    // Windows-1254, normalised
    std::string digest;  // PasswordDigest of the normalised password; set when everything passed
    QString refusal;     // the Turkish message; empty when the form passed
};

/// Checks the three fields as typed (UTF-8 decoded). Whether the name is taken is the caller's check.
RegistrationCheck checkRegistration(const QString& name, const QString& password, const QString& again);

/// Token buckets per address: `burst` at once, one more every `intervalMs`. Addresses whose
/// bucket is full again are forgotten, so the map stays as small as the current crowd.
class RateLimiter {
public:
    RateLimiter(int burst, std::int64_t intervalMs) : burst_(burst), intervalMs_(intervalMs) {}
    /// Takes one token for `address` at `nowMs`; false when its bucket is empty.
    bool allow(const std::string& address, std::int64_t nowMs);
    std::size_t trackedAddresses() const { return buckets_.size(); }

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t at = 0;
    };
    void forgetFull(std::int64_t nowMs);

    int burst_;
    std::int64_t intervalMs_;
    std::map<std::string, Bucket> buckets_;
    std::int64_t lastSweep_ = 0;
};

}  // namespace zarn::server::web
