// zarn-okey-loadgen: a load generator of protocol clients against a zarn-okey-server on loopback.
//
// It starts the server itself (a fresh database in a temporary folder, open registration, cheap
// password hashes unless told otherwise), connects the clients, seats them four to a table and lets
// them play: each client is a bot brain behind a plain socket, thinking for a while before each
// command. It reports moves per second, the move round trip (a "p" command to the first "p" line
// back), the server's resident memory per connection and its CPU use, its own CPU use and the load
// average, then stops the server. Everything stays on 127.0.0.1 and the run ends after --seconds.
//
// With --flood N it also attacks one account during the measured window: N connections send a
// login with a wrong digest for "kurban" every --flood-gap-ms (reconnecting whenever the server
// drops them), while an honest client logs in to "kurban" with the right digest every
// --honest-gap-ms, one connection per login. It reports the honest login's time from the login line
// to its answer. The hostile connections come from 127.0.0.2 (still loopback), so that limits per
// address can tell them from the honest client on 127.0.0.1. With --flood-varied 1 every attempt
// carries a new wrong digest, so none of them is known to be wrong before it is hashed.
//
// The generator waits in epoll_wait until a socket is readable or the next client's thinking time
// is up; a socket is watched for writability only while it has output the kernel did not take, so
// the generator itself costs the machine little beside the server it measures.
// The sockets and timers live in LinkLoop.h, the figures read about processes in ProcessProbes.h;
// this file holds the clients, what they send and the report.
//
// Clients sit four to a table in order; when their number is not a multiple of four, the last
// table's people sit and wait (idle connections), as its game cannot start.
//
// Usage: zarn-okey-loadgen --server PATH [--clients 1000] [--tables 250] [--seconds 30]
//                          [--think-ms 200] [--hash-cost minimal|interactive]
//                          [--flood 0] [--flood-varied 0|1] [--flood-gap-ms 20] [--honest-gap-ms 250]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "LinkLoop.h"
#include "ProcessProbes.h"
#include "server/BotBrain.h"

namespace {

using zarn::loadgen::Endpoint;
using zarn::loadgen::LinkLoop;
using zarn::loadgen::loadAverage;
using zarn::loadgen::ownCpuSeconds;
using zarn::loadgen::percentile;
using zarn::loadgen::readCpuSeconds;
using zarn::loadgen::readRssKb;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
    std::string server;
    int clients = 1000;
    int tables = 0;  // four clients a table, the last one possibly short: (clients + 3) / 4
    int seconds = 30;
    int thinkMs = 200;
    std::string hashCost = "minimal";
    int flood = 0;
    int floodGapMs = 20;
    bool floodVaried = false;  // a new wrong digest every attempt instead of the same one
    int honestGapMs = 250;
};

constexpr const char* kVictim = "kurban";

struct Client {
    Endpoint link;
    int index = 0;
    enum class Stage { LoggingIn, Entering, Playing } stage = Stage::LoggingIn;
    std::array<std::uint8_t, 4> token{};
    zarn::server::BotBrain brain;
    bool seatWanted = false;
    bool actionDue = false;
    Clock::time_point sentMove;
    bool awaitingMove = false;
};

// A hostile connection: wrong digests for the victim account, on a clock of its own.
struct Flooder {
    Endpoint link;
    bool attemptDue = false;
};

// The honest owner of the victim account: one connection per login.
struct Honest {
    Endpoint link;
    bool waiting = false;  // a login line is out and its answer has not come
    Clock::time_point sentAt;
};

// What an epoll event or a timer belongs to.
enum class Kind : std::uint32_t { Player, Flooder, Honest };

std::uint64_t tag(Kind kind, int index) {
    return (static_cast<std::uint64_t>(kind) << 32) | static_cast<std::uint32_t>(index);
}

Kind kindOf(std::uint64_t id) {
    return static_cast<Kind>(id >> 32);
}

int indexOf(std::uint64_t id) {
    return static_cast<int>(id & 0xFFFFFFFFU);
}

std::string digestFor(int n) {
    char digest[65];
    std::snprintf(digest, sizeof digest, "%064x", n);
    return digest;
}

class LoadRun : private LinkLoop::Handler {
public:
    explicit LoadRun(Options options) : options_(std::move(options)), rng_(7), loop_(*this) {}

    int run() {
        if (!startServer()) {
            return 1;
        }
        loop_.open(port_);
        const long rssBefore = readRssKb(serverPid_);
        clients_.resize(static_cast<std::size_t>(options_.clients));
        for (int k = 0; k < options_.clients; ++k) {
            clients_[static_cast<std::size_t>(k)].index = k;
            clients_[static_cast<std::size_t>(k)].brain = zarn::server::BotBrain();
        }
        // Connect and seat everyone, a batch at a time, before measuring.
        const auto setupStart = Clock::now();
        for (std::size_t k = 0; k < clients_.size(); ++k) {
            if (!open(clients_[k])) {
                std::fprintf(stderr, "loadgen: connect failed for client %zu\n", k);
                return finish(1);
            }
            if (k % 50 == 49) {
                loop_.pump(5);
            }
        }
        while (seated_ < options_.clients && msSince(setupStart) < 120'000) {
            loop_.pump(10);
        }
        if (seated_ < options_.clients) {
            std::fprintf(stderr, "loadgen: only %d of %d clients sat down\n", seated_, options_.clients);
            return finish(1);
        }
        if (options_.flood > 0 && !createVictim()) {
            std::fprintf(stderr, "loadgen: the honest client could not create its account\n");
            return finish(1);
        }
        const long rssSeated = readRssKb(serverPid_);
        std::printf("setup: %d clients seated at %d tables in %.1f s\n", options_.clients, options_.tables,
                    msSince(setupStart) / 1000.0);

        // The measured window.
        roundTrips_.clear();
        moves_ = 0;
        startFlood();
        const std::string loadAtStart = loadAverage();
        const double cpuStart = readCpuSeconds(serverPid_);
        const double ownStart = ownCpuSeconds();
        const auto start = Clock::now();
        while (msSince(start) < options_.seconds * 1000.0) {
            loop_.pump(50);
        }
        const double elapsed = msSince(start) / 1000.0;
        const double cpu = readCpuSeconds(serverPid_) - cpuStart;
        const double own = ownCpuSeconds() - ownStart;
        const long rssEnd = readRssKb(serverPid_);

        std::sort(roundTrips_.begin(), roundTrips_.end());
        std::printf("clients %d, tables %d, think %d ms, window %.1f s\n", options_.clients, options_.tables,
                    options_.thinkMs, elapsed);
        std::printf("moves/s %.0f (%llu moves), games finished %d, hands %d\n", moves_ / elapsed,
                    static_cast<unsigned long long>(moves_), gamesOver_, deals_);
        std::printf("move round trip: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(roundTrips_, 0.50),
                    percentile(roundTrips_, 0.99), roundTrips_.empty() ? 0.0 : roundTrips_.back());
        std::printf("server RSS: %ld KiB idle, %ld KiB seated, %ld KiB at end; %.1f KiB per connection\n",
                    rssBefore, rssSeated, rssEnd,
                    static_cast<double>(rssSeated - rssBefore) / options_.clients);
        std::printf("server CPU: %.1f%% of one core (%.2f s in %.1f s)\n", 100.0 * cpu / elapsed, cpu,
                    elapsed);
        std::printf("load generator CPU: %.1f%% of one core\n", 100.0 * own / elapsed);
        std::printf("load average: %s at the start, %s at the end\n", loadAtStart.c_str(),
                    loadAverage().c_str());
        std::printf("refused commands: %d; logins retried during setup: %d; players cut: %d\n", refusals(),
                    loginRetries_, playersCut_);
        if (options_.flood > 0) {
            reportFlood();
        }
        return finish(0);
    }

private:
    bool startServer() {
        char folder[] = "/tmp/zarn-loadgen.XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return false;
        }
        folder_ = folder;
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return false;
        }
        serverPid_ = fork();
        if (serverPid_ == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            const std::string db = folder_ + "/load.db";
            execl(options_.server.c_str(), options_.server.c_str(), "--listen", "127.0.0.1", "--port", "0",
                  "--db", db.c_str(), "--open-registration", "--hash-cost", options_.hashCost.c_str(),
                  "--turn-timeout", "3600", "--max-connections", "20000", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string text;
        char buffer[256];
        while (text.find('\n') == std::string::npos) {
            const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
            if (got <= 0) {
                std::fprintf(stderr, "loadgen: the server did not start\n");
                return false;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(pipeFds[0]);
        const std::size_t colon = text.rfind(':');
        port_ = static_cast<std::uint16_t>(std::atoi(text.c_str() + colon + 1));
        std::printf("server pid %d on 127.0.0.1:%u\n", serverPid_, port_);
        return port_ != 0;
    }

    int finish(int code) {
        if (serverPid_ > 0) {
            // A server that does not stop within ten seconds (a queue of password hashes it finishes
            // first, say) is killed, and that is said.
            kill(serverPid_, SIGTERM);
            int status = 0;
            const auto asked = Clock::now();
            while (waitpid(serverPid_, &status, WNOHANG) == 0) {
                if (msSince(asked) > 10'000) {
                    std::printf("the server did not stop within 10 s of SIGTERM: killed\n");
                    kill(serverPid_, SIGKILL);
                    waitpid(serverPid_, &status, 0);
                    break;
                }
                usleep(20'000);
            }
        }
        for (Client& c : clients_) {
            LinkLoop::close(c.link);
        }
        for (Flooder& f : flooders_) {
            LinkLoop::close(f.link);
        }
        LinkLoop::close(honest_.link);
        const std::string remove = "rm -rf '" + folder_ + "'";
        [[maybe_unused]] const int ignored = std::system(remove.c_str());
        return code;
    }

    // Players come from 127.0.1.1 to 127.0.1.250, a few to an address, as people do from their
    // homes (and not all from one, which the server's per-address bounds would hold back).
    bool open(Client& c) {
        const std::string source = "127.0.1." + std::to_string(c.index % 250 + 1);
        if (!loop_.connect(c.link, tag(Kind::Player, c.index), source.c_str())) {
            return false;
        }
        loop_.write(c.link, tag(Kind::Player, c.index), loginLine(c));
        c.stage = Client::Stage::LoggingIn;
        return true;
    }

    static std::string loginLine(const Client& c) {
        return "a load" + std::to_string(c.index) + ' ' + digestFor(c.index + 1);
    }

    // A refused or cut login is tried again after a pause, as a client would: the server refuses
    // logins at once while its password queue is full.
    void retryLogin(Client& c) {
        ++loginRetries_;
        if (!c.actionDue) {
            c.actionDue = true;
            loop_.after(std::chrono::milliseconds(100 + rng_() % 200), tag(Kind::Player, c.index));
        }
    }

    std::string startCommand(Client& c) {
        static constexpr std::array<std::uint8_t, 4> kAddends{0x1d, 0x53, 0x8b, 0xc7};
        char hex[9];
        for (std::size_t k = 0; k < 4; ++k) {
            c.token[k] = static_cast<std::uint8_t>(c.token[k] + kAddends[k]);
        }
        std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", c.token[0], c.token[1], c.token[2], c.token[3]);
        return std::string("o 21 ") + hex;
    }

    void onLine(Client& c, const std::string& line) {
        const std::uint64_t id = tag(Kind::Player, c.index);
        switch (c.stage) {
            case Client::Stage::LoggingIn:
                if (line.rfind("ok ", 0) != 0 || line.size() < 11) {
                    retryLogin(c);
                    return;
                }
                for (std::size_t k = 0; k < 4; ++k) {
                    c.token[k] = static_cast<std::uint8_t>(std::stoi(line.substr(3 + 2 * k, 2), nullptr, 16));
                }
                c.stage = Client::Stage::Entering;
                loop_.write(c.link, id, "g load" + std::to_string(c.index / 4) + " * 0300 0");
                return;
            case Client::Stage::Entering:
                if (line.rfind("g ", 0) != 0) {
                    return;
                }
                c.stage = Client::Stage::Playing;
                loop_.write(c.link, id, startCommand(c));
                return;
            default:
                break;
        }
        if (line.rfind("o ", 0) == 0 && line.size() >= 3 && line[2] >= '1' && line[2] <= '4') {
            ++seated_;
        }
        if (line.rfind("t ", 0) == 0 && c.brain.seat() == 1) {
            ++deals_;
        }
        if (line[0] == 'p' && c.awaitingMove) {
            c.awaitingMove = false;
            roundTrips_.push_back(msSince(c.sentMove));
            ++moves_;
        }
        const bool wasPlaying = c.brain.playing();
        c.brain.onLine(line);
        if (wasPlaying && !c.brain.playing() && c.brain.seat() == 1) {
            ++gamesOver_;
        }
        if (wasPlaying && !c.brain.playing()) {
            c.seatWanted = true;  // the game is over: sit down again after a pause
            schedule(c);
        } else if (c.brain.wantsToAct()) {
            schedule(c);
        }
    }

    void schedule(Client& c) {
        if (c.actionDue) {
            return;
        }
        c.actionDue = true;
        const int think =
            options_.thinkMs == 0
                ? 0
                : options_.thinkMs / 2 + static_cast<int>(rng_() % static_cast<unsigned>(options_.thinkMs));
        loop_.after(std::chrono::milliseconds(think), tag(Kind::Player, c.index));
    }

    void act(Client& c) {
        c.actionDue = false;
        const std::uint64_t id = tag(Kind::Player, c.index);
        if (c.stage == Client::Stage::LoggingIn) {
            if (c.link.fd >= 0) {
                loop_.write(c.link, id, loginLine(c));
            } else if (!open(c)) {
                retryLogin(c);
            }
            return;
        }
        if (c.seatWanted) {
            c.seatWanted = false;
            loop_.write(c.link, id, startCommand(c));
            return;
        }
        if (const std::optional<std::string> command = c.brain.nextCommand()) {
            if ((*command)[0] == 'p') {
                c.awaitingMove = true;
                c.sentMove = Clock::now();
            }
            loop_.write(c.link, id, *command);
        }
    }

    // --- The login flood -------------------------------------------------------------------------

    // The honest client's first login makes the account, before anyone attacks it.
    bool createVictim() {
        honestLogin();
        const auto start = Clock::now();
        while (honest_.waiting && msSince(start) < 30'000) {
            loop_.pump(10);
        }
        const bool made = honestOk_ == 1;
        honestOk_ = 0;
        honestRefused_ = 0;
        honestLatencies_.clear();
        return made;
    }

    void startFlood() {
        flooders_.resize(static_cast<std::size_t>(options_.flood));
        for (int k = 0; k < options_.flood; ++k) {
            scheduleAttempt(k, 0);
        }
    }

    void scheduleAttempt(int k, int delayMs) {
        Flooder& f = flooders_[static_cast<std::size_t>(k)];
        if (!f.attemptDue) {
            f.attemptDue = true;
            loop_.after(std::chrono::milliseconds(delayMs), tag(Kind::Flooder, k));
        }
    }

    void attempt(int k) {
        Flooder& f = flooders_[static_cast<std::size_t>(k)];
        f.attemptDue = false;
        if (f.link.fd < 0 && !loop_.connect(f.link, tag(Kind::Flooder, k), "127.0.0.2")) {
            ++floodConnectFailures_;
        } else {
            const int wrong =
                options_.floodVaried ? 0x10000 + static_cast<int>(floodAttempts_ % 0x10000000) : 0xbad;
            loop_.write(f.link, tag(Kind::Flooder, k), std::string("a ") + kVictim + ' ' + digestFor(wrong));
            ++floodAttempts_;
        }
        scheduleAttempt(k, options_.floodGapMs);
    }

    void honestLogin() {
        LinkLoop::close(honest_.link);
        if (!loop_.connect(honest_.link, tag(Kind::Honest, 0), nullptr)) {
            ++honestDropped_;
            loop_.after(std::chrono::milliseconds(options_.honestGapMs), tag(Kind::Honest, 0));
            return;
        }
        honest_.waiting = true;
        honest_.sentAt = Clock::now();
        loop_.write(honest_.link, tag(Kind::Honest, 0),
                    std::string("a ") + kVictim + ' ' + digestFor(0x600d));
    }

    void onHonestLine(const std::string& line) {
        if (!honest_.waiting) {
            return;
        }
        honest_.waiting = false;
        honestLatencies_.push_back(msSince(honest_.sentAt));
        if (line.rfind("ok ", 0) == 0) {
            ++honestOk_;
        } else {
            ++honestRefused_;
        }
        LinkLoop::close(honest_.link);
        loop_.after(std::chrono::milliseconds(options_.honestGapMs), tag(Kind::Honest, 0));
    }

    void onClosed(Kind kind, int index) {
        switch (kind) {
            case Kind::Player: {
                Client& c = clients_[static_cast<std::size_t>(index)];
                LinkLoop::close(c.link);
                if (c.stage == Client::Stage::LoggingIn) {
                    retryLogin(c);  // cut after refused logins: connect again
                } else {
                    ++playersCut_;
                }
                break;
            }
            case Kind::Flooder:
                ++floodDrops_;  // the next attempt connects again
                LinkLoop::close(flooders_[static_cast<std::size_t>(index)].link);
                break;
            case Kind::Honest:
                if (honest_.waiting) {
                    honest_.waiting = false;
                    ++honestDropped_;
                    loop_.after(std::chrono::milliseconds(options_.honestGapMs), tag(Kind::Honest, 0));
                }
                LinkLoop::close(honest_.link);
                break;
        }
    }

    void reportFlood() {
        std::sort(honestLatencies_.begin(), honestLatencies_.end());
        const double unanswered = honest_.waiting ? msSince(honest_.sentAt) : 0.0;
        std::printf(
            "flood: %d connections from 127.0.0.2, %llu wrong logins sent (%s), %llu drops by the server\n",
            options_.flood, static_cast<unsigned long long>(floodAttempts_),
            options_.floodVaried ? "a new digest each" : "one digest repeated",
            static_cast<unsigned long long>(floodDrops_));
        std::printf("honest login: %zu answered (%d ok, %d refused), %d dropped, %s\n",
                    honestLatencies_.size(), honestOk_, honestRefused_, honestDropped_,
                    honest_.waiting ? ("one unanswered after " + std::to_string(unanswered) + " ms").c_str()
                                    : "none unanswered");
        std::printf("honest login time: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                    percentile(honestLatencies_, 0.50), percentile(honestLatencies_, 0.99),
                    honestLatencies_.empty() ? 0.0 : honestLatencies_.back());
    }

    // --- The loop's callbacks: an id names a player, a flooder or the honest client ------------

    Endpoint& endpointOf(std::uint64_t id) override {
        const int index = indexOf(id);
        switch (kindOf(id)) {
            case Kind::Player:
                return clients_[static_cast<std::size_t>(index)].link;
            case Kind::Flooder:
                return flooders_[static_cast<std::size_t>(index)].link;
            case Kind::Honest:
                break;
        }
        return honest_.link;
    }

    void timerDue(std::uint64_t id) override {
        const int index = indexOf(id);
        switch (kindOf(id)) {
            case Kind::Player:
                act(clients_[static_cast<std::size_t>(index)]);
                break;
            case Kind::Flooder:
                attempt(index);
                break;
            case Kind::Honest:
                honestLogin();
                break;
        }
    }

    void lineArrived(std::uint64_t id, const std::string& line) override {
        switch (kindOf(id)) {
            case Kind::Player:
                onLine(clients_[static_cast<std::size_t>(indexOf(id))], line);
                break;
            case Kind::Flooder:
                break;  // refusals: the attack goes on regardless
            case Kind::Honest:
                onHonestLine(line);
                break;
        }
    }

    void linkClosed(std::uint64_t id) override { onClosed(kindOf(id), indexOf(id)); }

    int refusals() const {
        int total = 0;
        for (const Client& c : clients_) {
            total += c.brain.refusals();
        }
        return total;
    }

    Options options_;
    std::mt19937 rng_;
    LinkLoop loop_;
    std::string folder_;
    pid_t serverPid_ = -1;
    std::uint16_t port_ = 0;
    std::vector<Client> clients_;
    std::vector<Flooder> flooders_;
    Honest honest_;
    std::vector<double> roundTrips_;
    unsigned long long moves_ = 0;
    int seated_ = 0;
    int loginRetries_ = 0;
    int playersCut_ = 0;
    int deals_ = 0;
    int gamesOver_ = 0;
    unsigned long long floodAttempts_ = 0;
    unsigned long long floodDrops_ = 0;
    int floodConnectFailures_ = 0;
    std::vector<double> honestLatencies_;
    int honestOk_ = 0;
    int honestRefused_ = 0;
    int honestDropped_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string name = argv[k];
        const std::string value = argv[k + 1];
        if (name == "--server") {
            options.server = value;
        } else if (name == "--clients") {
            options.clients = std::max(4, std::atoi(value.c_str()));
        } else if (name == "--tables") {
            options.tables = std::max(1, std::atoi(value.c_str()));
        } else if (name == "--seconds") {
            options.seconds = std::clamp(std::atoi(value.c_str()), 1, 600);
        } else if (name == "--think-ms") {
            options.thinkMs = std::max(0, std::atoi(value.c_str()));
        } else if (name == "--hash-cost") {
            options.hashCost = value;
        } else if (name == "--flood") {
            options.flood = std::clamp(std::atoi(value.c_str()), 0, 1000);
        } else if (name == "--flood-varied") {
            options.floodVaried = value == "1";
        } else if (name == "--flood-gap-ms") {
            options.floodGapMs = std::max(1, std::atoi(value.c_str()));
        } else if (name == "--honest-gap-ms") {
            options.honestGapMs = std::max(1, std::atoi(value.c_str()));
        }
    }
    if (options.tables == 0) {
        options.tables = (options.clients + 3) / 4;
    }
    if (options.server.empty() || options.tables != (options.clients + 3) / 4 ||
        (options.hashCost != "minimal" && options.hashCost != "interactive")) {
        std::fprintf(stderr,
                     "usage: zarn-okey-loadgen --server PATH [--clients N] [--tables N/4] [--seconds S] "
                     "[--think-ms MS] [--hash-cost minimal|interactive] [--flood N] [--flood-varied 0|1] "
                     "[--flood-gap-ms MS] "
                     "[--honest-gap-ms MS]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);  // the server's pid shows at once, for a profiler
    return LoadRun(options).run();
}
