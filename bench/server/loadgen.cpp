// zarn-okey-loadgen: a load generator of protocol clients against a zarn-okey-server on loopback.
//
// It starts the server itself (a fresh database in a temporary folder, open registration, cheap
// password hashes unless told otherwise), connects the clients, seats them four to a table and lets
// them play: each client is a bot brain behind a plain socket, thinking for a while before each
// command. It reports moves per second, the move round trip (a "p" command to the first "p" line
// back), the server's resident memory per connection and its CPU use, its own CPU use, how busy the
// machine's cores were and the load average, then stops the server. Everything stays on 127.0.0.1
// and the run ends after --seconds.
//
// With --nodes N it starts N servers as nodes of one service over the Redis at --bus (its password
// from --bus-password-file or ZARN_BUS_PASSWORD, passed on to the nodes), sharing one account store:
// --db (a PostgreSQL URL or a SQLite path; by default one fresh SQLite file in WAL mode that all
// nodes open). With --spread client (the default) client k connects to node k % N, as behind a
// load balancer: a table is made by one of its players on the node that is to host it (tables
// alternate between the nodes), and its other players, wherever they connected, enter it once
// every node lists it, so those on another node are relayed through Redis. With --spread table a
// table's four connect to the node that hosts it, and nothing is relayed. The report adds each
// node's CPU, the Redis server's (found by the port it listens on, or --bus-pid), and the move round
// trip of relayed players beside that of the others. Before the clients connect, one probe
// connection per node waits until the node takes logins (a node does so a moment after it joins
// the bus), and with --spread client the probes also tell when every node lists every table.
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
// A line "summary key=value ..." at the end repeats the main figures for scripts.
//
// Usage: zarn-okey-loadgen --server PATH [--clients 1000] [--tables 250] [--seconds 30]
//                          [--think-ms 200] [--hash-cost minimal|interactive]
//                          [--flood 0] [--flood-varied 0|1] [--flood-gap-ms 20] [--honest-gap-ms 250]
//                          [--nodes 1] [--bus redis://127.0.0.1:PORT] [--bus-password-file FILE]
//                          [--bus-pid PID] [--db URL-or-path] [--spread client|table]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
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
using zarn::loadgen::listenerPid;
using zarn::loadgen::loadAverage;
using zarn::loadgen::MachineTicks;
using zarn::loadgen::ownCpuSeconds;
using zarn::loadgen::percentile;
using zarn::loadgen::readCpuSeconds;
using zarn::loadgen::readMachineTicks;
using zarn::loadgen::readRssKb;

using Clock = std::chrono::steady_clock;

// SIGINT or SIGTERM: the run ends at its next wake-up, and the servers are stopped as after any run.
volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
    interrupted = 1;
}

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
    int nodes = 1;
    std::string bus;              // redis://host:port; the nodes join it (more than one node needs it)
    std::string busPasswordFile;  // passed on to the nodes
    pid_t busPid = -1;            // the Redis server, when not found by its port
    std::string db;               // the shared account store; empty: a fresh SQLite file
    bool spreadTables = false;    // --spread table: a table's four on its node
};

// The port of "redis://host:port", 6379 when it has none.
unsigned busPort(const std::string& url) {
    const std::size_t colon = url.rfind(':');
    const std::size_t scheme = url.find("://");
    if (colon == std::string::npos || colon <= scheme + 2) {
        return 6379;
    }
    return static_cast<unsigned>(std::atoi(url.c_str() + colon + 1));
}

constexpr const char* kVictim = "kurban";

struct Client {
    Endpoint link;
    int index = 0;
    int node = 0;          // the node it connects to
    bool creator = false;  // makes its table, on its own node
    bool relayed = false;  // its table is on another node
    // Holding: logged in, waiting until every node lists the tables before entering its own.
    enum class Stage { LoggingIn, Holding, Entering, Playing } stage = Stage::LoggingIn;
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

// A server process: one node of the service, or the only server.
struct Node {
    pid_t pid = -1;
    std::uint16_t port = 0;
    long rssIdle = 0;
    long rssSeated = 0;
    double cpuStart = 0;
};

// One connection per node, ahead of the players: it logs in as soon as the node takes logins, then
// asks for the list of tables until it holds every one of the run's tables.
struct Probe {
    Endpoint link;
    bool in = false;       // logged in
    bool asked = false;    // a login is out and unanswered
    bool sawAll = false;   // the node lists every table
    bool listing = false;  // asking for the list, every 200 ms
};

// What an epoll event or a timer belongs to.
enum class Kind : std::uint32_t { Player, Flooder, Honest, Probe };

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
        for (int n = 0; n < options_.nodes; ++n) {
            if (!startNode(n)) {
                return finish(1);
            }
        }
        loop_.open();
        for (Node& node : nodes_) {
            node.rssIdle = readRssKb(node.pid);
        }
        if (!options_.bus.empty()) {
            busPid_ = options_.busPid > 0 ? options_.busPid : listenerPid(busPort(options_.bus));
            if (!waitForLogins()) {
                std::fprintf(stderr, "loadgen: a node did not take logins within 30 s\n");
                return finish(1);
            }
        }
        placeClients();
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
        if (gated_) {
            // The tables first, each on its node; the others enter once every node lists them all.
            while (tablesMade_ < options_.tables && msSince(setupStart) < 120'000 && interrupted == 0) {
                loop_.pump(10);
            }
            if (tablesMade_ < options_.tables || !waitForListings()) {
                std::fprintf(stderr, "loadgen: %d of %d tables made, not listed on every node\n", tablesMade_,
                             options_.tables);
                return finish(1);
            }
            openGate();
        }
        while (seated_ < options_.clients && msSince(setupStart) < 120'000 && interrupted == 0) {
            loop_.pump(10);
        }
        if (seated_ < options_.clients) {
            std::fprintf(stderr, "loadgen: only %d of %d clients sat down\n", seated_, options_.clients);
            return finish(1);
        }
        for (Probe& probe : probes_) {
            LinkLoop::close(probe.link);  // not part of what is measured
        }
        if (options_.flood > 0 && !createVictim()) {
            std::fprintf(stderr, "loadgen: the honest client could not create its account\n");
            return finish(1);
        }
        for (Node& node : nodes_) {
            node.rssSeated = readRssKb(node.pid);
        }
        std::printf("setup: %d clients seated at %d tables in %.1f s\n", options_.clients, options_.tables,
                    msSince(setupStart) / 1000.0);

        // The measured window.
        roundTrips_.clear();
        relayedTrips_.clear();
        moves_ = 0;
        startFlood();
        Window window;
        window.loadAtStart = loadAverage();
        for (Node& node : nodes_) {
            node.cpuStart = readCpuSeconds(node.pid);
        }
        const double busStart = busPid_ > 0 ? readCpuSeconds(busPid_) : 0.0;
        const double ownStart = ownCpuSeconds();
        const MachineTicks machineStart = readMachineTicks();
        const auto start = Clock::now();
        while (msSince(start) < options_.seconds * 1000.0 && interrupted == 0) {
            loop_.pump(50);
        }
        if (interrupted != 0) {
            std::fprintf(stderr, "loadgen: interrupted\n");
            return finish(1);
        }
        window.elapsed = msSince(start) / 1000.0;
        for (const Node& node : nodes_) {
            window.nodeCpu.push_back(readCpuSeconds(node.pid) - node.cpuStart);
            window.rssEnd += readRssKb(node.pid);
        }
        window.busCpu = busPid_ > 0 ? readCpuSeconds(busPid_) - busStart : 0.0;
        window.ownCpu = ownCpuSeconds() - ownStart;
        const MachineTicks machineEnd = readMachineTicks();
        if (machineEnd.total > machineStart.total) {
            window.machineBusy = 100.0 * static_cast<double>(machineEnd.busy - machineStart.busy) /
                                 static_cast<double>(machineEnd.total - machineStart.total);
        }
        window.loadAtEnd = loadAverage();
        report(window);
        return finish(0);
    }

private:
    // What the measured window gave, read before anything is reported.
    struct Window {
        double elapsed = 0;           // seconds
        std::vector<double> nodeCpu;  // CPU seconds of each node
        double busCpu = 0;            // of the Redis server, when found
        double ownCpu = 0;
        double machineBusy = 0;  // per cent of all cores
        long rssEnd = 0;         // KiB over the nodes
        std::string loadAtStart;
        std::string loadAtEnd;
    };

    void report(const Window& w) {
        const double elapsed = w.elapsed;
        double cpuSum = 0;
        long rssIdle = 0;
        long rssSeated = 0;
        for (std::size_t n = 0; n < nodes_.size(); ++n) {
            cpuSum += w.nodeCpu[n];
            rssIdle += nodes_[n].rssIdle;
            rssSeated += nodes_[n].rssSeated;
        }
        const auto percentOfCore = [elapsed](double seconds) { return 100.0 * seconds / elapsed; };

        // Every round trip, then the relayed players' and the others' apart.
        std::vector<double> all = roundTrips_;
        all.insert(all.end(), relayedTrips_.begin(), relayedTrips_.end());
        std::sort(all.begin(), all.end());
        std::sort(roundTrips_.begin(), roundTrips_.end());
        std::sort(relayedTrips_.begin(), relayedTrips_.end());
        std::printf("clients %d, tables %d, think %d ms, window %.1f s\n", options_.clients, options_.tables,
                    options_.thinkMs, elapsed);
        if (options_.nodes > 1 || !options_.bus.empty()) {
            std::printf("nodes %d on the bus %s (spread %s): %d of %d players relayed to another node\n",
                        options_.nodes, options_.bus.c_str(), options_.spreadTables ? "table" : "client",
                        relayedPlayers_, options_.clients);
        }
        std::printf("moves/s %.0f (%llu moves), games finished %d, hands %d\n", moves_ / elapsed,
                    static_cast<unsigned long long>(moves_), gamesOver_, deals_);
        std::printf("move round trip: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(all, 0.50),
                    percentile(all, 0.99), all.empty() ? 0.0 : all.back());
        if (relayedPlayers_ > 0) {
            std::printf("  players on their table's node: p50 %.3f ms, p99 %.3f ms (%zu moves)\n",
                        percentile(roundTrips_, 0.50), percentile(roundTrips_, 0.99), roundTrips_.size());
            std::printf("  relayed players: p50 %.3f ms, p99 %.3f ms (%zu moves)\n",
                        percentile(relayedTrips_, 0.50), percentile(relayedTrips_, 0.99),
                        relayedTrips_.size());
        }
        std::printf("server RSS: %ld KiB idle, %ld KiB seated, %ld KiB at end; %.1f KiB per connection\n",
                    rssIdle, rssSeated, w.rssEnd,
                    static_cast<double>(rssSeated - rssIdle) / options_.clients);
        std::printf("server CPU: %.1f%% of one core (%.2f s in %.1f s)\n", percentOfCore(cpuSum), cpuSum,
                    elapsed);
        std::string perNode;  // "node 0 31.2%, node 1 30.8%" for the report, "31.2,30.8" for the summary
        std::string perNodeShort;
        for (std::size_t n = 0; n < w.nodeCpu.size(); ++n) {
            char text[48];
            std::snprintf(text, sizeof text, "%snode %zu %.1f%%", n == 0 ? "" : ", ", n,
                          percentOfCore(w.nodeCpu[n]));
            perNode += text;
            std::snprintf(text, sizeof text, "%s%.1f", n == 0 ? "" : ",", percentOfCore(w.nodeCpu[n]));
            perNodeShort += text;
        }
        if (options_.nodes > 1) {
            std::printf("  per node: %s\n", perNode.c_str());
        }
        if (!options_.bus.empty()) {
            if (busPid_ > 0) {
                std::printf("bus (Redis, pid %d) CPU: %.1f%% of one core\n", busPid_,
                            percentOfCore(w.busCpu));
            } else {
                std::printf("bus (Redis) CPU: not measured, its process was not found\n");
            }
        }
        std::printf("load generator CPU: %.1f%% of one core\n", percentOfCore(w.ownCpu));
        std::printf("machine: %.1f%% of its %ld cores busy over the window (every process)\n", w.machineBusy,
                    sysconf(_SC_NPROCESSORS_ONLN));
        std::printf("load average: %s at the start, %s at the end\n", w.loadAtStart.c_str(),
                    w.loadAtEnd.c_str());
        std::printf("refused commands: %d; logins retried during setup: %d; players cut: %d\n", refusals(),
                    loginRetries_, playersCut_);
        if (options_.flood > 0) {
            reportFlood();
        }
        char relayedP99[24] = "-";  // no player relayed: no figure
        if (relayedPlayers_ > 0) {
            std::snprintf(relayedP99, sizeof relayedP99, "%.3f", percentile(relayedTrips_, 0.99));
        }
        const auto firstWord = [](const std::string& text) { return text.substr(0, text.find(' ')); };
        std::printf(
            "summary nodes=%d spread=%s clients=%d window_s=%.1f moves_per_s=%.0f p50_ms=%.3f p99_ms=%.3f "
            "relayed_p99_ms=%s local_p99_ms=%.3f servers_cpu_pct=%.1f node_cpu_pct=%s bus_cpu_pct=%.1f "
            "loadgen_cpu_pct=%.1f machine_busy_pct=%.1f load_start=%s load_end=%s cut=%d\n",
            options_.nodes, options_.spreadTables ? "table" : "client", options_.clients, elapsed,
            moves_ / elapsed, percentile(all, 0.50), percentile(all, 0.99), relayedP99,
            percentile(roundTrips_, 0.99), percentOfCore(cpuSum), perNodeShort.c_str(),
            busPid_ > 0 ? percentOfCore(w.busCpu) : -1.0, percentOfCore(w.ownCpu), w.machineBusy,
            firstWord(w.loadAtStart).c_str(), firstWord(w.loadAtEnd).c_str(), playersCut_);
    }

    // Starts server `n` (a node of the service when there is a bus) and reads its port from the
    // line "... listening on 127.0.0.1:PORT" it prints once it listens.
    bool startNode(int n) {
        if (folder_.empty()) {
            char folder[] = "/tmp/zarn-loadgen.XXXXXX";
            if (mkdtemp(folder) == nullptr) {
                return false;
            }
            folder_ = folder;
        }
        const std::string db = options_.db.empty() ? folder_ + "/load.db" : options_.db;
        std::vector<std::string> args = {
            options_.server,  "--listen", "127.0.0.1",           "--port",      "0",
            "--db",           db,         "--open-registration", "--hash-cost", options_.hashCost,
            "--turn-timeout", "3600",     "--max-connections",   "20000"};
        if (!options_.bus.empty()) {
            args.insert(args.end(), {"--bus", options_.bus, "--node", "bench" + std::to_string(n)});
            if (!options_.busPasswordFile.empty()) {
                args.insert(args.end(), {"--bus-password-file", options_.busPasswordFile});
            }
        }
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return false;
        }
        Node node;
        node.pid = fork();
        if (node.pid == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(options_.server.c_str(), argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        nodes_.push_back(node);  // stopped by finish() whatever happens next
        std::string text;
        char buffer[256];
        const std::string listening = "listening on ";
        std::size_t at = std::string::npos;
        while ((at = text.find(listening)) == std::string::npos || text.find('\n', at) == std::string::npos) {
            const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
            if (got <= 0) {
                std::fprintf(stderr, "loadgen: server %d did not start\n", n);
                close(pipeFds[0]);
                return false;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
        close(pipeFds[0]);
        const std::size_t colon = text.rfind(':', text.find('\n', at));
        nodes_.back().port = static_cast<std::uint16_t>(std::atoi(text.c_str() + colon + 1));
        if (options_.nodes > 1 || !options_.bus.empty()) {
            std::printf("node bench%d: server pid %d on 127.0.0.1:%u\n", n, node.pid, nodes_.back().port);
        } else {
            std::printf("server pid %d on 127.0.0.1:%u\n", node.pid, nodes_.back().port);
        }
        return nodes_.back().port != 0;
    }

    int finish(int code) {
        // Every node is asked to stop at once. One that does not stop within ten seconds (a queue
        // of password hashes it finishes first, say) is killed, and that is said.
        for (const Node& node : nodes_) {
            if (node.pid > 0) {
                kill(node.pid, SIGTERM);
            }
        }
        const auto asked = Clock::now();
        for (const Node& node : nodes_) {
            if (node.pid <= 0) {
                continue;
            }
            int status = 0;
            while (waitpid(node.pid, &status, WNOHANG) == 0) {
                if (msSince(asked) > 10'000) {
                    std::printf("server %d did not stop within 10 s of SIGTERM: killed\n", node.pid);
                    kill(node.pid, SIGKILL);
                    waitpid(node.pid, &status, 0);
                    break;
                }
                usleep(20'000);
            }
        }
        for (Probe& probe : probes_) {
            LinkLoop::close(probe.link);
        }
        for (Client& c : clients_) {
            LinkLoop::close(c.link);
        }
        for (Flooder& f : flooders_) {
            LinkLoop::close(f.link);
        }
        LinkLoop::close(honest_.link);
        if (!folder_.empty()) {
            const std::string remove = "rm -rf '" + folder_ + "'";
            [[maybe_unused]] const int ignored = std::system(remove.c_str());
        }
        return code;
    }

    // --- Where the clients go ----------------------------------------------------------------

    int nodeOf(int client) const {
        return options_.spreadTables ? (client / 4) % options_.nodes : client % options_.nodes;
    }

    // The player who makes table `t`: one who connects to the node meant to host it (tables take
    // turns among the nodes), else its first.
    int creatorOf(int t) const {
        for (int seat = 0; seat < 4 && 4 * t + seat < options_.clients; ++seat) {
            if (nodeOf(4 * t + seat) == t % options_.nodes) {
                return 4 * t + seat;
            }
        }
        return 4 * t;
    }

    void placeClients() {
        // Players of a table on several nodes must not make it twice: they wait for its maker.
        gated_ = options_.nodes > 1 && !options_.spreadTables;
        gateOpen_ = !gated_;
        clients_.resize(static_cast<std::size_t>(options_.clients));
        for (int k = 0; k < options_.clients; ++k) {
            Client& c = clients_[static_cast<std::size_t>(k)];
            c.index = k;
            c.brain = zarn::server::BotBrain();
            c.node = nodeOf(k);
            c.creator = creatorOf(k / 4) == k;
            c.relayed = c.node != nodeOf(creatorOf(k / 4));
            relayedPlayers_ += c.relayed ? 1 : 0;
        }
    }

    std::uint16_t portOf(int node) const { return nodes_[static_cast<std::size_t>(node)].port; }

    void openGate() {
        gateOpen_ = true;
        for (Client& c : clients_) {
            if (c.stage == Client::Stage::Holding) {
                enter(c);
            }
        }
    }

    void enter(Client& c) {
        c.stage = Client::Stage::Entering;
        loop_.write(c.link, tag(Kind::Player, c.index), "g load" + std::to_string(c.index / 4) + " * 0300 0");
    }

    // --- The probes: one connection per node ------------------------------------------------------

    bool waitForLogins() {
        probes_.resize(static_cast<std::size_t>(options_.nodes));
        for (int n = 0; n < options_.nodes; ++n) {
            probeLogin(n);
        }
        return pumpUntil([this] {
            return std::all_of(probes_.begin(), probes_.end(), [](const Probe& p) { return p.in; });
        });
    }

    bool waitForListings() {
        for (int n = 0; n < options_.nodes; ++n) {
            probes_[static_cast<std::size_t>(n)].listing = true;
            probeAsk(n);
        }
        return pumpUntil([this] {
            return std::all_of(probes_.begin(), probes_.end(), [](const Probe& p) { return p.sawAll; });
        });
    }

    /// Runs the loop until `done` holds, for 30 s at most (or until interrupted); whether it held.
    template <typename Done>
    bool pumpUntil(Done done) {
        const auto start = Clock::now();
        while (!done() && msSince(start) < 30'000 && interrupted == 0) {
            loop_.pump(20);
        }
        return done();
    }

    // A login, again every 200 ms until one is accepted: a node refuses logins until it has heard
    // the other nodes, and drops a connection after a few refusals (it connects again then).
    void probeLogin(int n) {
        Probe& probe = probes_[static_cast<std::size_t>(n)];
        if (probe.in) {
            return;
        }
        if (probe.link.fd < 0) {
            probe.asked = false;
            if (!loop_.connect(probe.link, tag(Kind::Probe, n), nullptr, portOf(n))) {
                LinkLoop::close(probe.link);
            }
        }
        if (probe.link.fd >= 0 && !probe.asked) {
            probe.asked = true;
            loop_.write(probe.link, tag(Kind::Probe, n),
                        "a probe" + std::to_string(n) + ' ' + digestFor(0xbe7c + n));
        }
        loop_.after(std::chrono::milliseconds(200), tag(Kind::Probe, n));
    }

    void probeAsk(int n) {
        Probe& probe = probes_[static_cast<std::size_t>(n)];
        if (probe.sawAll || probe.link.fd < 0) {
            return;
        }
        loop_.write(probe.link, tag(Kind::Probe, n), "l 30");  // every table, whatever its points
        loop_.after(std::chrono::milliseconds(200), tag(Kind::Probe, n));
    }

    void onProbeLine(int n, const std::string& line) {
        Probe& probe = probes_[static_cast<std::size_t>(n)];
        if (!probe.in) {
            probe.asked = false;
            probe.in = line.rfind("ok ", 0) == 0;
            return;
        }
        if (!probe.listing || line.rfind("load", 0) != 0) {
            return;
        }
        // The list: names separated by blanks.
        int listed = 0;
        for (std::size_t at = 0; at != std::string::npos; at = line.find(' ', at + 1)) {
            listed += line.compare(at == 0 ? 0 : at + 1, 4, "load") == 0 ? 1 : 0;
        }
        probe.sawAll = listed >= options_.tables;
    }

    void probeTimer(int n) {
        const Probe& probe = probes_[static_cast<std::size_t>(n)];
        if (!probe.in) {
            probeLogin(n);
        } else if (probe.listing) {
            probeAsk(n);
        }
    }

    // Players come from 127.0.1.1 to 127.0.1.250, a few to an address, as people do from their
    // homes (and not all from one, which the server's per-address bounds would hold back).
    bool open(Client& c) {
        const std::string source = "127.0.1." + std::to_string(c.index % 250 + 1);
        if (!loop_.connect(c.link, tag(Kind::Player, c.index), source.c_str(), portOf(c.node))) {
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
                if (gateOpen_ || c.creator) {
                    enter(c);
                } else {
                    c.stage = Client::Stage::Holding;
                }
                return;
            case Client::Stage::Holding:
                return;
            case Client::Stage::Entering:
                if (line.rfind("g ", 0) != 0) {
                    return;
                }
                tablesMade_ += c.creator ? 1 : 0;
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
            (c.relayed ? relayedTrips_ : roundTrips_).push_back(msSince(c.sentMove));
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
        pumpUntil([this] { return !honest_.waiting; });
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
        if (f.link.fd < 0 && !loop_.connect(f.link, tag(Kind::Flooder, k), "127.0.0.2", portOf(0))) {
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
        if (!loop_.connect(honest_.link, tag(Kind::Honest, 0), nullptr, portOf(0))) {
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
            case Kind::Probe:
                LinkLoop::close(probes_[static_cast<std::size_t>(index)].link);  // its timer connects again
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
            case Kind::Probe:
                return probes_[static_cast<std::size_t>(index)].link;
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
            case Kind::Probe:
                probeTimer(index);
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
            case Kind::Probe:
                onProbeLine(indexOf(id), line);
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
    std::vector<Node> nodes_;
    pid_t busPid_ = -1;
    std::vector<Probe> probes_;
    bool gated_ = false;  // players wait for their table to be listed everywhere before entering
    bool gateOpen_ = true;
    int tablesMade_ = 0;
    int relayedPlayers_ = 0;
    std::vector<Client> clients_;
    std::vector<Flooder> flooders_;
    Honest honest_;
    std::vector<double> roundTrips_;    // players on their table's node (every player with one node)
    std::vector<double> relayedTrips_;  // players relayed to their table's node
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
        } else if (name == "--nodes") {
            options.nodes = std::clamp(std::atoi(value.c_str()), 1, 16);
        } else if (name == "--bus") {
            options.bus = value;
        } else if (name == "--bus-password-file") {
            options.busPasswordFile = value;
        } else if (name == "--bus-pid") {
            options.busPid = static_cast<pid_t>(std::atoi(value.c_str()));
        } else if (name == "--db") {
            options.db = value;
        } else if (name == "--spread") {
            if (value != "client" && value != "table") {
                options.server.clear();  // shows the usage
            }
            options.spreadTables = value == "table";
        }
    }
    if (options.tables == 0) {
        options.tables = (options.clients + 3) / 4;
    }
    if (options.server.empty() || options.tables != (options.clients + 3) / 4 ||
        (options.hashCost != "minimal" && options.hashCost != "interactive") ||
        (options.nodes > 1 && options.bus.empty())) {
        std::fprintf(
            stderr,
            "usage: zarn-okey-loadgen --server PATH [--clients N] [--tables N/4] [--seconds S] "
            "[--think-ms MS] [--hash-cost minimal|interactive] [--flood N] [--flood-varied 0|1] "
            "[--flood-gap-ms MS] [--honest-gap-ms MS] [--nodes N --bus redis://127.0.0.1:PORT "
            "[--bus-password-file FILE] [--bus-pid PID] [--db URL-or-path] [--spread client|table]]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    struct sigaction stop {};
    stop.sa_handler = onInterrupt;  // no SA_RESTART: a wait in progress ends with EINTR
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    setvbuf(stdout, nullptr, _IOLBF, 0);  // the server's pid shows at once, for a profiler
    return LoadRun(options).run();
}
