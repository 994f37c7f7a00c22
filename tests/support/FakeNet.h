/*
 * Drives the net code without a socket or real time. A test plays the remote side through
 * connect(), receive(), fail() and peerClose(), which call the transport's sink directly on the
 * test's own stack, while the bytes sent the other way gather in `written` until takeWritten()
 * empties it. Time stands still unless the test changes `now`.
 */
#pragma once
// Scripted stand-ins for the transport and the clock, and a handler that records what the
// dispatcher hands it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/Channel.h"
#include "net/Dispatcher.h"
#include "net/Transport.h"

namespace zarn::testing {

class FakeTransport final : public net::Transport {
public:
    void open(const std::string& h, std::uint16_t p) override {
        host = h;
        port = p;
        ++opens;
        // Opening is not yet being connected: until connect() the transport is inactive and
        // write() drops its bytes.
        active = false;
    }
    void close() override {
        ++closes;
        active = false;
    }
    bool isActive() const override { return active; }
    void write(std::string_view bytes) override {
        if (active) {
            written += bytes;
        }
    }

    // Scripted peer
    void connect() {
        // Set before the sink is told, so that anything written from within transportConnected()
        // is recorded instead of dropped.
        active = true;
        sink_->transportConnected();
    }
    void receive(std::string_view bytes) { sink_->transportBytes(bytes); }
    void fail() { sink_->transportError("refused"); }
    void peerClose() { sink_->transportClosed(); }
    std::string takeWritten() { return std::exchange(written, std::string()); }

    std::string host;
    std::uint16_t port = 0;
    int opens = 0;
    int closes = 0;
    bool active = false;
    std::string written;
};

class FakeClock final : public net::Clock {
public:
    std::uint32_t nowMs() const override { return now; }
    std::uint32_t now = 0;
};

/// Records every line the dispatcher passes on, as "letter:payload" strings.
class RecordingHandler : public net::MessageHandler {
public:
    void onChatLine(const net::ChatLine& m) override { seen.push_back("s:" + m.text); }
    void onConnectionEnded(const net::ConnectionEnded& m) override {
        // The kind's value is itself used as the character: a kind of value 'x' is recorded as
        // "z:x".
        seen.push_back(std::string("z:") + static_cast<char>(m.kind));
    }
    void onUserJoined(const net::UserJoined& m) override { seen.push_back("g:" + m.entry); }
    void onUserLeft(const net::UserLeft& m) override { seen.push_back("c:" + m.name); }
    void onDoublesNotice(const net::DoublesNotice&) override { seen.push_back("d"); }
    void onRejectedLine(std::string_view line, std::string_view) override {
        seen.push_back("rejected:" + std::string(line));
    }
    std::vector<std::string> seen;
};

/// A channel on a scripted transport, already connected, dispatching to `handler`.
struct ConnectedChannel {
    explicit ConnectedChannel(net::MessageHandler& handler)
        : dispatcher(handler), channel(transport, dispatcher, clock, observer) {
        channel.open("localhost", 27);
        transport.connect();
    }
    // Members are built in the order declared here, whatever the initializer list says. The
    // channel's constructor is given the other four, so it stays last.
    FakeTransport transport;
    FakeClock clock;
    net::ChannelObserver observer;
    net::Dispatcher dispatcher;
    net::Channel channel;
};

}  // namespace zarn::testing
