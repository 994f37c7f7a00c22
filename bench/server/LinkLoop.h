#pragma once
// The load generator's socket plumbing: non-blocking TCP links to server ports on loopback (one
// server, or the nodes of a service of several), one epoll set for all of them, and a queue of
// timers, run by one thread.
//
// Each link and each timer carries a 64-bit id chosen by the owner; the loop does not interpret
// it. When a link has a line, is closed by the peer, or a timer is due, the loop hands the id to
// its Handler, which finds the link and decides what to do. pump() waits in epoll_wait until a
// socket is readable or the next timer is due, so an idle generator costs the machine nothing; a
// socket is watched for writability only while it has output the kernel did not take.

#include <chrono>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "net/LineFramer.h"

namespace zarn::loadgen {

// One socket's sending and receiving side.
struct Endpoint {
    int fd = -1;
    zarn::net::LineFramer framer;
    std::string out;
    bool writeWatched = false;  // EPOLLOUT is registered: the kernel did not take all of `out`
};

class LinkLoop {
public:
    using Clock = std::chrono::steady_clock;

    // What the loop calls back with the ids its owner gave to links and timers.
    class Handler {
    public:
        virtual ~Handler() = default;
        // The link registered under `id`; it must stay where it is while pump() runs.
        virtual Endpoint& endpointOf(std::uint64_t id) = 0;
        // A complete, non-empty line arrived on the link `id`.
        virtual void lineArrived(std::uint64_t id, const std::string& line) = 0;
        // The peer closed the link `id` or it failed; the link is still open on this side.
        virtual void linkClosed(std::uint64_t id) = 0;
        // The timer set with `id` is due.
        virtual void timerDue(std::uint64_t id) = 0;
    };

    explicit LinkLoop(Handler& handler) : handler_(handler) {}
    ~LinkLoop();
    LinkLoop(const LinkLoop&) = delete;
    LinkLoop& operator=(const LinkLoop&) = delete;

    // Makes the epoll set.
    void open();

    // A non-blocking connection from `source` (a loopback address, or nullptr for any) to
    // 127.0.0.1:`port`, watched for input under `id`. `link` starts afresh. False when the socket
    // cannot be made or the connect fails at once.
    bool connect(Endpoint& link, std::uint64_t id, const char* source, std::uint16_t port);

    // Closes the socket (which also takes it out of the epoll set) and drops unsent output.
    static void close(Endpoint& link);

    // Appends `line` and its line feed to the link's output and sends what the kernel takes.
    void write(Endpoint& link, std::uint64_t id, const std::string& line);

    // Calls the handler's timerDue(`id`) once `delay` has passed, from within pump().
    void after(std::chrono::milliseconds delay, std::uint64_t id);

    // Runs the timers that are due, then sleeps in epoll_wait until a socket has something or the
    // next timer is due (rounded up to the next millisecond, never down to a busy zero), at most
    // `timeoutMs`, and hands out what arrived.
    void pump(int timeoutMs);

private:
    struct Timer {
        Clock::time_point due;
        std::uint64_t id;
        bool operator>(const Timer& other) const { return due > other.due; }
    };

    void flush(Endpoint& link, std::uint64_t id);
    void watchWrites(Endpoint& link, std::uint64_t id, bool on);
    void readFrom(Endpoint& link, std::uint64_t id);

    Handler& handler_;
    int epoll_ = -1;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
};

}  // namespace zarn::loadgen
