#pragma once
// Bounds the password-hashing work that logins cause, so that a flood of wrong passwords cannot
// starve honest logins of the hashing threads.
//
// - A digest that was checked and found wrong for an account is remembered (as a keyed 64-bit hash,
//   never the digest itself) and refused again without hashing: repeating one wrong password costs
//   nothing.
// - At most `maxJobs` password jobs are queued or running at once, and `maxJobsPerAccount` for one
//   account. A login is suspect when its address, or its account (from an address the account has
//   not logged in from), is in a run of wrong passwords: suspect logins get at most
//   `maxSuspectJobs` of the queue, and `maxJobsPerAddress` from one address. So a crowd of honest
//   logins (a NAT, everyone coming back after a restart) has the whole queue, and a flood has a
//   small part of it. A login over any of these bounds is refused at once (the engine answers it
//   like a wrong password) instead of waiting in line.
// - After `freeFailures` wrong passwords in a row, an account and an address back off: for
//   `backoffMs`, doubled with every further failure up to `maxBackoffMs`, their logins are refused
//   without hashing. A correct password ends the back-off of its account and its address. An
//   address that logged into an account before is held back by neither that account's back-off nor
//   its per-account bound, so a flood against someone's account from elsewhere does not lock its
//   owner out.
//
// The throttle only counts; the engine asks it before submitting a job and tells it the outcome.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::server {

struct LoginLimits {
    int maxJobs = 256;
    int maxSuspectJobs = 16;
    int maxJobsPerAccount = 2;
    int maxJobsPerAddress = 4;
    int freeFailures = 3;
    int backoffMs = 1'000;
    int maxBackoffMs = 60'000;
    /// A run of failures is forgotten after this long without another.
    int forgetFailuresMs = 15 * 60'000;
    /// Wrong digests remembered per account, and addresses remembered as an account's own.
    std::size_t wrongDigestsPerAccount = 16;
    std::size_t knownAddressesPerAccount = 4;
    /// Accounts and addresses followed at once; idle ones are forgotten first beyond this.
    std::size_t maxTracked = 20'000;
};

class LoginThrottle {
public:
    explicit LoginThrottle(LoginLimits limits);

    enum class Verdict {
        Hash,        // submit the job
        KnownWrong,  // this digest was wrong for this account: refuse, no hashing
        Busy,        // a bound on queued jobs is reached: refuse, no hashing
        BackingOff,  // the account or the address is backing off: refuse, no hashing
    };
    /// Whether a login of `account` from `address` (empty: unknown) with `digest` may be hashed.
    /// `existing` is false for an account that a successful job would create.
    Verdict admit(std::string_view account, std::string_view address, std::string_view digest, bool existing,
                  std::int64_t now);
    /// A job admitted for `ticket` was submitted.
    void started(std::uint64_t ticket, std::string_view account, std::string_view address,
                 std::string_view digest, bool existing);
    /// The job of `ticket` finished: `ok` the password matched (or the account was made).
    void finished(std::uint64_t ticket, bool ok, std::int64_t now);

    int jobsInFlight() const { return static_cast<int>(jobs_.size()); }

private:
    struct Record {
        int inFlight = 0;
        int failures = 0;  // in a row
        std::int64_t lastFailure = 0;
        std::int64_t blockedUntil = 0;
        std::deque<std::uint64_t> wrongDigests;  // accounts only
        std::deque<std::string> knownAddresses;  // accounts only
    };
    struct Job {
        std::string account, address;
        std::uint64_t digestKey = 0;
        bool existing = false;
        bool suspect = false;
    };

    std::uint64_t keyOf(std::string_view digest) const;
    Record* findRecord(std::unordered_map<std::string, Record>& records, std::string_view key);
    Record& record(std::unordered_map<std::string, Record>& records, std::string_view key);
    void fail(Record& r, std::int64_t now) const;
    static bool isKnown(const Record& account, std::string_view address);
    static bool isSuspect(const Record* account, const Record* address, std::string_view addressText);
    void forgetStale(Record& r, std::int64_t now) const;
    void prune(std::unordered_map<std::string, Record>& records);

    LoginLimits limits_;
    std::vector<unsigned char> key_;
    std::unordered_map<std::string, Record> accounts_;
    std::unordered_map<std::string, Record> addresses_;
    std::unordered_map<std::uint64_t, Job> jobs_;
    int suspectJobs_ = 0;
};

}  // namespace zarn::server
