#pragma once
// Password storage: the digest a client sends is never stored as it came. It is hashed with
// libsodium's crypto_pwhash_str (Argon2id, salted, slow), and a login is checked against that hash.
//
// Hashing is slow on purpose, so the engine hands it to a PasswordWork port: the program runs it on
// worker threads, tests run it inline.

#include <cstdint>
#include <optional>
#include <string>

namespace zarn::server {

/// How expensive a new hash is. Verification always uses the cost stored inside the hash.
enum class HashCost {
    Interactive,  // libsodium's interactive limits: the server's default
    Minimal,      // the smallest limits libsodium allows: tests and load runs only
};

/// Initialises libsodium once; false when it cannot be used.
bool initPasswords();
/// The crypto_pwhash_str string for a digest; empty when hashing failed (out of memory).
std::string hashPassword(const std::string& digest, HashCost cost);
bool verifyPassword(const std::string& storedHash, const std::string& digest);

struct PasswordJob {
    enum class Kind { Hash, Verify };
    Kind kind = Kind::Verify;
    std::string digest;
    std::string storedHash;  // Verify only
    HashCost cost = HashCost::Interactive;
};
struct PasswordResult {
    bool ok = false;   // Verify: the digest matches; Hash: a hash was made
    std::string hash;  // Hash only
};
/// Runs a job and returns its result.
PasswordResult runPasswordJob(const PasswordJob& job);

/// Where password jobs run. `submit` either returns the result at once, or returns nothing and later
/// hands it to Engine::passwordDone(ticket, result) on the engine's thread.
class PasswordWork {
public:
    virtual ~PasswordWork() = default;
    virtual std::optional<PasswordResult> submit(std::uint64_t ticket, const PasswordJob& job) = 0;
};

/// Runs every job at once on the caller's thread.
class InlinePasswordWork final : public PasswordWork {
public:
    std::optional<PasswordResult> submit(std::uint64_t, const PasswordJob& job) override {
        return runPasswordJob(job);
    }
};

}  // namespace zarn::server
