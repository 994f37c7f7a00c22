/*
 * Decides whether a login may be hashed, and keeps the counts that decision rests on. A caller
 * asks `admit`, reports a submitted job through `started` and its outcome through `finished`; the
 * ticket ties the last two together. Accounts and addresses have separate maps of the same record
 * type, and the job table remembers what each ticket was counted under, so that `finished` can
 * undo it. Failures are counted only in `finished`, so a refused login neither lengthens a run nor
 * extends a back-off.
 */
#include "server/LoginThrottle.h"

#include <sodium.h>

#include <algorithm>

#include "server/Passwords.h"

namespace zarn::server {

LoginThrottle::LoginThrottle(LoginLimits limits) : limits_(limits), key_(crypto_shorthash_KEYBYTES) {
    // The key is new every run: a remembered wrong digest cannot be looked up from outside.
    initPasswords();
    // Filled once and then left alone: the hashes kept in `wrongDigests` can only be compared
    // while the key stays the same.
    randombytes_buf(key_.data(), key_.size());
}

// Packs the hash bytes into one integer, the first byte ending up highest.
std::uint64_t LoginThrottle::keyOf(std::string_view digest) const {
    unsigned char out[crypto_shorthash_BYTES];
    crypto_shorthash(out, reinterpret_cast<const unsigned char*>(digest.data()), digest.size(), key_.data());
    std::uint64_t key = 0;
    for (unsigned char byte : out) {
        key = key << 8 | byte;
    }
    return key;
}

// Looks up without inserting, so that `admit` adds no records for logins it refuses.
LoginThrottle::Record* LoginThrottle::findRecord(std::unordered_map<std::string, Record>& records,
                                                 std::string_view key) {
    const auto it = records.find(std::string(key));
    return it == records.end() ? nullptr : &it->second;
}

LoginThrottle::Record& LoginThrottle::record(std::unordered_map<std::string, Record>& records,
                                             std::string_view key) {
    return records[std::string(key)];
}

// Ends only the run of failures and its back-off; wrong digests and known addresses stay.
void LoginThrottle::forgetStale(Record& r, std::int64_t now) const {
    if (r.failures > 0 && now - r.lastFailure >= limits_.forgetFailuresMs) {
        r.failures = 0;
        r.blockedUntil = 0;
    }
}

void LoginThrottle::fail(Record& r, std::int64_t now) const {
    // A stale run must go before this failure is counted, or the new one would continue it.
    forgetStale(r, now);
    ++r.failures;
    r.lastFailure = now;
    const int over = r.failures - limits_.freeFailures;
    if (over >= 0) {
        std::int64_t wait = limits_.backoffMs;
        // With the default limits the third failure waits 1,000 ms, the fourth 2,000, and the
        // ninth reaches 64,000, cut to 60,000 below. Stopping at the maximum also keeps a long run
        // from overflowing `wait`.
        for (int k = 0; k < over && wait < limits_.maxBackoffMs; ++k) {
            wait *= 2;
        }
        r.blockedUntil = now + std::min<std::int64_t>(wait, limits_.maxBackoffMs);
    }
}

LoginThrottle::Verdict LoginThrottle::admit(std::string_view account, std::string_view address,
                                            std::string_view digest, bool existing, std::int64_t now) {
    Record* byAccount = findRecord(accounts_, account);
    if (byAccount != nullptr) {
        forgetStale(*byAccount, now);
        if (existing) {
            const std::uint64_t key = keyOf(digest);
            const auto& wrong = byAccount->wrongDigests;
            if (std::find(wrong.begin(), wrong.end(), key) != wrong.end()) {
                // Tested ahead of the back-offs and bounds, so a repeated wrong digest gets this
                // verdict even while the account is blocked.
                return Verdict::KnownWrong;
            }
        }
    }
    Record* byAddress = address.empty() ? nullptr : findRecord(addresses_, address);
    if (byAddress != nullptr) {
        forgetStale(*byAddress, now);
        if (now < byAddress->blockedUntil) {
            return Verdict::BackingOff;
        }
    }
    // An address the account logged in from before is held back by neither the account's back-off
    // nor its share of the queue: a flood against the account does not lock its owner out.
    const bool known = byAccount != nullptr && isKnown(*byAccount, address);
    if (byAccount != nullptr && now < byAccount->blockedUntil && !known) {
        return Verdict::BackingOff;
    }
    const bool suspect = isSuspect(byAccount, byAddress, address);
    // A known address escapes only the per-account bound; the total still holds for it. The
    // per-address bound applies only during a run of failures, so many logins may share an address
    // that has none.
    if (jobsInFlight() >= limits_.maxJobs ||
        (byAccount != nullptr && byAccount->inFlight >= limits_.maxJobsPerAccount && !known) ||
        (suspect && suspectJobs_ >= limits_.maxSuspectJobs) ||
        (byAddress != nullptr && byAddress->failures > 0 &&
         byAddress->inFlight >= limits_.maxJobsPerAddress)) {
        return Verdict::Busy;
    }
    return Verdict::Hash;
}

bool LoginThrottle::isKnown(const Record& account, std::string_view address) {
    const auto& known = account.knownAddresses;
    return !address.empty() && std::find(known.begin(), known.end(), address) != known.end();
}

// Failures of the address count even when the account knows it; failures of the account count only
// from an address it does not know. A null record has no failures.
bool LoginThrottle::isSuspect(const Record* account, const Record* address, std::string_view addressText) {
    return (address != nullptr && address->failures > 0) ||
           (account != nullptr && account->failures > 0 && !isKnown(*account, addressText));
}

void LoginThrottle::started(std::uint64_t ticket, std::string_view account, std::string_view address,
                            std::string_view digest, bool existing) {
    Record& byAccount = record(accounts_, account);
    Record* byAddress = address.empty() ? nullptr : &record(addresses_, address);
    const bool suspect = isSuspect(&byAccount, byAddress, address);
    ++byAccount.inFlight;
    if (byAddress != nullptr) {
        ++byAddress->inFlight;
    }
    // The answer is stored with the job because failure counts may change before it finishes;
    // `finished` must subtract exactly what was added here.
    suspectJobs_ += suspect ? 1 : 0;
    jobs_[ticket] =
        Job{std::string(account), std::string(address), existing ? keyOf(digest) : 0, existing, suspect};
}

void LoginThrottle::finished(std::uint64_t ticket, bool ok, std::int64_t now) {
    const auto it = jobs_.find(ticket);
    // An unknown or already finished ticket changes nothing, so no counter drops twice.
    if (it == jobs_.end()) {
        return;
    }
    // Taken out before the erase, which destroys the table's entry.
    const Job job = std::move(it->second);
    jobs_.erase(it);
    suspectJobs_ -= job.suspect ? 1 : 0;
    Record& byAccount = record(accounts_, job.account);
    --byAccount.inFlight;
    Record* byAddress = job.address.empty() ? nullptr : &record(addresses_, job.address);
    if (byAddress != nullptr) {
        --byAddress->inFlight;
    }
    if (ok) {
        byAccount.failures = 0;
        byAccount.blockedUntil = 0;
        auto& known = byAccount.knownAddresses;
        if (!job.address.empty() && std::find(known.begin(), known.end(), job.address) == known.end()) {
            known.push_back(job.address);
            // The address added earliest goes first; logging in from it again does not renew its
            // place.
            if (known.size() > limits_.knownAddressesPerAccount) {
                known.pop_front();
            }
        }
        if (byAddress != nullptr) {
            byAddress->failures = 0;
            byAddress->blockedUntil = 0;
        }
    } else if (job.existing) {
        // Only a failed check against an existing account counts; a failed job that would have
        // created one leaves digests and failures alone.
        auto& wrong = byAccount.wrongDigests;
        if (std::find(wrong.begin(), wrong.end(), job.digestKey) == wrong.end()) {
            wrong.push_back(job.digestKey);
            if (wrong.size() > limits_.wrongDigestsPerAccount) {
                wrong.pop_front();
            }
        }
        fail(byAccount, now);
        if (byAddress != nullptr) {
            fail(*byAddress, now);
        }
    }
    // Pruning comes last because it may erase the records that `byAccount` and `byAddress` refer
    // to.
    prune(accounts_);
    prune(addresses_);
}

// Beyond the bound, records with nothing to remember go first, then any without a job running;
// down to half the bound, so that pruning is rare.
void LoginThrottle::prune(std::unordered_map<std::string, Record>& records) {
    if (records.size() <= limits_.maxTracked) {
        return;
    }
    for (bool cleanOnly : {true, false}) {
        for (auto it = records.begin(); it != records.end() && records.size() > limits_.maxTracked / 2;) {
            const Record& r = it->second;
            // A record with a job running stays in both passes, since `finished` still has to
            // lower its count; the map can therefore remain above the target. By default pruning
            // starts at 20,001 records and aims for 10,000.
            const bool idle = r.inFlight == 0 && (!cleanOnly || (r.failures == 0 && r.wrongDigests.empty()));
            it = idle ? records.erase(it) : std::next(it);
        }
    }
}

}  // namespace zarn::server
