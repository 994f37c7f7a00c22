// zarn-okey-loadgen: a load generator of protocol clients against a zarn-okey-server on loopback.
//
// It starts the server itself (a fresh database in a temporary folder, open registration, cheap
// password hashes), connects the clients, seats them four to a table and lets them play: each
// client is a bot brain behind a plain socket, thinking for a while before each command. It
// reports moves per second, the move round trip (a "p" command to the first "p" line back), the
// server's resident memory per connection and its CPU use, then stops the server. Everything
// stays on 127.0.0.1 and the run ends after --seconds.
//
// Usage: zarn-okey-loadgen --server PATH [--clients 1000] [--tables 250] [--seconds 30]
//                          [--think-ms 200]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "net/LineFramer.h"
#include "server/BotBrain.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
    std::string server;
    int clients = 1000;
    int tables = 250;
    int seconds = 30;
    int thinkMs = 200;
};

struct Client {
    int fd = -1;
    int index = 0;
    enum class Stage { Connecting, LoggingIn, Entering, Playing } stage = Stage::Connecting;
    zarn::net::LineFramer framer;
    std::string out;
    std::array<std::uint8_t, 4> token{};
    zarn::server::BotBrain brain;
    bool seatWanted = false;
    bool actionDue = false;
    Clock::time_point sentMove;
    bool awaitingMove = false;
};

long readRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

double readCpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int k = 3; fields >> field; ++k) {
        if (k == 14) {
            utime = std::stoull(field);
        } else if (k == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class LoadRun {
public:
    explicit LoadRun(Options options) : options_(std::move(options)), rng_(7) {}

    int run() {
        if (!startServer()) {
            return 1;
        }
        epoll_ = epoll_create1(0);
        const long rssBefore = readRssKb(serverPid_);
        clients_.resize(static_cast<std::size_t>(options_.clients));
        for (int k = 0; k < options_.clients; ++k) {
            clients_[static_cast<std::size_t>(k)].index = k;
            clients_[static_cast<std::size_t>(k)].brain =
                zarn::server::BotBrain(static_cast<std::uint64_t>(k) + 1);
        }
        // Connect and seat everyone, a batch at a time, before measuring.
        const auto setupStart = Clock::now();
        for (std::size_t k = 0; k < clients_.size(); ++k) {
            if (!open(clients_[k])) {
                std::fprintf(stderr, "loadgen: connect failed for client %zu\n", k);
                return finish(1);
            }
            if (k % 50 == 49) {
                pump(5);
            }
        }
        while (seated_ < options_.clients && msSince(setupStart) < 60'000) {
            pump(10);
        }
        if (seated_ < options_.clients) {
            std::fprintf(stderr, "loadgen: only %d of %d clients sat down\n", seated_, options_.clients);
            return finish(1);
        }
        const long rssSeated = readRssKb(serverPid_);
        std::printf("setup: %d clients seated at %d tables in %.1f s\n", options_.clients, options_.tables,
                    msSince(setupStart) / 1000.0);

        // The measured window.
        roundTrips_.clear();
        moves_ = 0;
        const double cpuStart = readCpuSeconds(serverPid_);
        const auto start = Clock::now();
        while (msSince(start) < options_.seconds * 1000.0) {
            pump(5);
        }
        const double elapsed = msSince(start) / 1000.0;
        const double cpu = readCpuSeconds(serverPid_) - cpuStart;
        const long rssEnd = readRssKb(serverPid_);

        std::sort(roundTrips_.begin(), roundTrips_.end());
        const auto percentile = [&](double p) {
            return roundTrips_.empty()
                       ? 0.0
                       : roundTrips_[std::min(roundTrips_.size() - 1,
                                              static_cast<std::size_t>(p * roundTrips_.size()))];
        };
        std::printf("clients %d, tables %d, think %d ms, window %.1f s\n", options_.clients, options_.tables,
                    options_.thinkMs, elapsed);
        std::printf("moves/s %.0f (%llu moves), games finished %d, hands %d\n", moves_ / elapsed,
                    static_cast<unsigned long long>(moves_), gamesOver_, deals_);
        std::printf("move round trip: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(0.50),
                    percentile(0.99), roundTrips_.empty() ? 0.0 : roundTrips_.back());
        std::printf("server RSS: %ld KiB idle, %ld KiB seated, %ld KiB at end; %.1f KiB per connection\n",
                    rssBefore, rssSeated, rssEnd,
                    static_cast<double>(rssSeated - rssBefore) / options_.clients);
        std::printf("server CPU: %.1f%% of one core (%.2f s in %.1f s)\n", 100.0 * cpu / elapsed, cpu,
                    elapsed);
        std::printf("refused commands: %d\n", refusals());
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
                  "--db", db.c_str(), "--open-registration", "--hash-cost", "minimal", "--turn-timeout",
                  "3600", "--max-connections", "20000", static_cast<char*>(nullptr));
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
            kill(serverPid_, SIGTERM);
            int status = 0;
            waitpid(serverPid_, &status, 0);
        }
        for (Client& c : clients_) {
            if (c.fd >= 0) {
                close(c.fd);
            }
        }
        const std::string remove = "rm -rf '" + folder_ + "'";
        [[maybe_unused]] const int ignored = std::system(remove.c_str());
        return code;
    }

    bool open(Client& c) {
        c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int one = 1;
        setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(c.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            errno != EINPROGRESS) {
            return false;
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        event.data.u32 = static_cast<std::uint32_t>(c.index);
        epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &event);
        char digest[65];
        std::snprintf(digest, sizeof digest, "%064x", c.index + 1);
        write(c, "a load" + std::to_string(c.index) + ' ' + digest);
        c.stage = Client::Stage::LoggingIn;
        return true;
    }

    void write(Client& c, const std::string& line) {
        c.out += line;
        c.out += '\n';
        flush(c);
    }

    void flush(Client& c) {
        while (!c.out.empty()) {
            const ssize_t sent = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return;  // EAGAIN: EPOLLOUT brings us back
            }
            c.out.erase(0, static_cast<std::size_t>(sent));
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
        switch (c.stage) {
            case Client::Stage::LoggingIn:
                if (line.rfind("ok ", 0) != 0 || line.size() < 11) {
                    std::fprintf(stderr, "loadgen: login refused: %s\n", line.c_str());
                    return;
                }
                for (std::size_t k = 0; k < 4; ++k) {
                    c.token[k] = static_cast<std::uint8_t>(std::stoi(line.substr(3 + 2 * k, 2), nullptr, 16));
                }
                c.stage = Client::Stage::Entering;
                write(c, "g load" + std::to_string(c.index % options_.tables) + " * 0300 0");
                return;
            case Client::Stage::Entering:
                if (line.rfind("g ", 0) != 0) {
                    return;
                }
                c.stage = Client::Stage::Playing;
                write(c, startCommand(c));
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
        timers_.push({Clock::now() + std::chrono::milliseconds(think), c.index});
    }

    void act(Client& c) {
        c.actionDue = false;
        if (c.seatWanted) {
            c.seatWanted = false;
            write(c, startCommand(c));
            return;
        }
        if (const std::optional<std::string> command = c.brain.nextCommand()) {
            if ((*command)[0] == 'p') {
                c.awaitingMove = true;
                c.sentMove = Clock::now();
            }
            write(c, *command);
        }
    }

    void pump(int timeoutMs) {
        while (!timers_.empty() && timers_.top().due <= Clock::now()) {
            const int index = timers_.top().client;
            timers_.pop();
            act(clients_[static_cast<std::size_t>(index)]);
        }
        int wait = timeoutMs;
        if (!timers_.empty()) {
            const auto until =
                std::chrono::duration_cast<std::chrono::milliseconds>(timers_.top().due - Clock::now());
            wait = std::max(0, std::min<int>(wait, static_cast<int>(until.count())));
        }
        epoll_event events[256];
        const int count = epoll_wait(epoll_, events, 256, wait);
        for (int k = 0; k < count; ++k) {
            Client& c = clients_[events[k].data.u32];
            if ((events[k].events & EPOLLOUT) != 0) {
                flush(c);
            }
            if ((events[k].events & (EPOLLIN | EPOLLRDHUP)) == 0) {
                continue;
            }
            char buffer[16384];
            while (true) {
                const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                c.framer.append(std::string_view(buffer, static_cast<std::size_t>(got)));
                while (const std::optional<std::string_view> line = c.framer.nextLine()) {
                    if (!line->empty()) {
                        onLine(c, std::string(*line));
                    }
                }
            }
        }
    }

    int refusals() const {
        int total = 0;
        for (const Client& c : clients_) {
            total += c.brain.refusals();
        }
        return total;
    }

    struct Timer {
        Clock::time_point due;
        int client;
        bool operator>(const Timer& other) const { return due > other.due; }
    };

    Options options_;
    std::mt19937 rng_;
    std::string folder_;
    pid_t serverPid_ = -1;
    std::uint16_t port_ = 0;
    int epoll_ = -1;
    std::vector<Client> clients_;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
    std::vector<double> roundTrips_;
    unsigned long long moves_ = 0;
    int seated_ = 0;
    int deals_ = 0;
    int gamesOver_ = 0;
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
        }
    }
    if (options.server.empty() || options.clients != options.tables * 4) {
        std::fprintf(stderr,
                     "usage: zarn-okey-loadgen --server PATH [--clients N] [--tables N/4] [--seconds S] "
                     "[--think-ms MS]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    return LoadRun(options).run();
}
