/*
 * Drives the owner's TCP links and timers from one thread, with each call to pump() making one
 * pass: due timers first, then a single wait, then the sockets that woke it. Output takes the path
 * write(), flush(), watchWrites(), and input goes from readFrom() through the link's framer to the
 * handler. open() has to run before connect(), which registers sockets in the epoll set. An fd of
 * -1 marks a closed link; since callbacks may close links at any moment, the loops test it again
 * after handing control out.
 */
#include "LinkLoop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

namespace zarn::loadgen {

LinkLoop::~LinkLoop() {
    if (epoll_ >= 0) {
        ::close(epoll_);
    }
}

void LinkLoop::open() {
    epoll_ = epoll_create1(0);
}

bool LinkLoop::connect(Endpoint& link, std::uint64_t id, const char* source, std::uint16_t port) {
    // Drops any half-framed line and old output from an earlier connection. The link must already
    // be closed, because overwriting the fd does not close its socket.
    link = Endpoint{};
    link.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (link.fd < 0) {
        return false;
    }
    // Commands are single short lines: send each at once instead of waiting to fill a segment.
    const int one = 1;
    setsockopt(link.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (source != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source, &local.sin_addr);
        bind(link.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EINPROGRESS is the normal start of a non-blocking connect. Lines written before it completes
    // wait in `out`, and a later failure arrives as an epoll event that ends in linkClosed().
    if (::connect(link.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        close(link);
        return false;
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = id;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, link.fd, &event);
    return true;
}

void LinkLoop::close(Endpoint& link) {
    if (link.fd >= 0) {
        ::close(link.fd);  // also leaves the epoll set
        link.fd = -1;
    }
    link.out.clear();
    link.writeWatched = false;
}

void LinkLoop::write(Endpoint& link, std::uint64_t id, const std::string& line) {
    link.out += line;
    link.out += '\n';
    flush(link, id);
}

// Sends what the kernel takes; the rest waits for EPOLLOUT, which is watched only meanwhile.
void LinkLoop::flush(Endpoint& link, std::uint64_t id) {
    while (!link.out.empty()) {
        const ssize_t sent = ::send(link.fd, link.out.data(), link.out.size(), MSG_NOSIGNAL);
        // A full socket buffer and a broken connection both stop here with the unsent bytes kept;
        // a broken one is reported through readFrom(), when epoll signals the error.
        if (sent <= 0) {
            break;
        }
        link.out.erase(0, static_cast<std::size_t>(sent));
    }
    if (link.fd >= 0) {
        watchWrites(link, id, !link.out.empty());
    }
}

void LinkLoop::watchWrites(Endpoint& link, std::uint64_t id, bool on) {
    if (link.writeWatched == on) {
        return;
    }
    epoll_event event{};
    // EPOLL_CTL_MOD replaces the whole mask, so the input events must be repeated or the link
    // would go deaf.
    event.events = EPOLLIN | EPOLLRDHUP | (on ? EPOLLOUT : 0U);
    event.data.u64 = id;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, link.fd, &event);
    link.writeWatched = on;
}

// Timers cannot be cancelled, and setting one id twice fires it twice, so the owner has to keep
// track of what is pending.
void LinkLoop::after(std::chrono::milliseconds delay, std::uint64_t id) {
    timers_.push({Clock::now() + delay, id});
}

void LinkLoop::pump(int timeoutMs) {
    while (!timers_.empty() && timers_.top().due <= Clock::now()) {
        const std::uint64_t id = timers_.top().id;
        // Popped before the callback, which may push new timers and so change the top.
        timers_.pop();
        handler_.timerDue(id);
    }
    int wait = timeoutMs;
    if (!timers_.empty()) {
        const auto until = std::chrono::ceil<std::chrono::milliseconds>(timers_.top().due - Clock::now());
        // With timeoutMs 50, a timer due in 12.3 ms gives a wait of 13 and one due in 80 ms gives
        // 50; one already overdue gives 0. timeoutMs must not be negative, as it is the clamp's
        // upper bound.
        wait = std::clamp(static_cast<int>(until.count()), 0, wait);
    }
    epoll_event events[256];
    const int count = epoll_wait(epoll_, events, 256, wait);
    // A wait ended by a signal returns -1, so the loop is skipped and the caller can check its own
    // stop condition.
    for (int k = 0; k < count; ++k) {
        const std::uint64_t id = events[k].data.u64;
        Endpoint& link = handler_.endpointOf(id);
        if (link.fd < 0) {
            continue;  // closed earlier in this batch
        }
        if ((events[k].events & EPOLLOUT) != 0) {
            flush(link, id);
        }
        // Hang-ups and errors also go through the read path, so that lines still buffered are
        // delivered before the close is reported.
        if ((events[k].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
            readFrom(link, id);
        }
    }
}

// Reads until the socket has nothing more, handing out each complete line as it is framed. The
// handler may close the link on a line; reading stops there.
void LinkLoop::readFrom(Endpoint& link, std::uint64_t id) {
    char buffer[16384];
    bool closed = false;
    while (link.fd >= 0) {
        const ssize_t got = recv(link.fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            closed = true;
            break;
        }
        if (got < 0) {
            break;
        }
        link.framer.append(std::string_view(buffer, static_cast<std::size_t>(got)));
        while (link.fd >= 0) {
            const std::optional<std::string_view> line = link.framer.nextLine();
            if (!line) {
                break;
            }
            if (!line->empty()) {
                handler_.lineArrived(id, std::string(*line));
            }
        }
    }
    // Skipped when the handler closed the link itself while taking a line, so it hears of a close
    // only for a link it still holds open.
    if (closed && link.fd >= 0) {
        handler_.linkClosed(id);
    }
}

}  // namespace zarn::loadgen
