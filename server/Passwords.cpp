/*
 * Hashes and checks password digests with libsodium and routes a job to one or the other. Failures
 * come back as an empty string or false.
 */
#include "server/Passwords.h"

#include <sodium.h>

namespace zarn::server {

bool initPasswords() {
    // A function-local static is initialised once even when worker threads arrive together, and a
    // repeated sodium_init returns 1, which also counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string hashPassword(const std::string& digest, HashCost cost) {
    if (!initPasswords()) {
        return {};
    }
    const unsigned long long ops =
        cost == HashCost::Minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t memory =
        cost == HashCost::Minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, digest.data(), digest.size(), ops, memory) != 0) {
        return {};
    }
    return std::string(out);
}

bool verifyPassword(const std::string& storedHash, const std::string& digest) {
    if (!initPasswords() || storedHash.empty()) {
        return false;
    }
    return crypto_pwhash_str_verify(storedHash.c_str(), digest.data(), digest.size()) == 0;
}

PasswordResult runPasswordJob(const PasswordJob& job) {
    if (job.kind == PasswordJob::Kind::Hash) {
        std::string hash = hashPassword(job.digest, job.cost);
        // Braced initialisers are evaluated left to right, so the emptiness test reads the hash
        // before it is moved away.
        return {!hash.empty(), std::move(hash)};
    }
    return {verifyPassword(job.storedHash, job.digest), {}};
}

}  // namespace zarn::server
