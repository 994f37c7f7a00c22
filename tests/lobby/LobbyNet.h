#pragma once
// A real paced connection over a scripted transport, for the lobby's flows.

#include <functional>

#include "net/Channel.h"
#include "net/Dispatcher.h"
#include "support/FakeNet.h"

namespace zarn::testing {

/// Passes the connection's events on to whatever the test wires up.
class ForwardingObserver final : public net::ChannelObserver {
public:
    void channelConnected() override { call(connected); }
    void channelConnectTimedOut() override { call(timedOut); }
    void channelError() override { call(error); }
    std::function<void()> connected, timedOut, error;

private:
    static void call(const std::function<void()>& f) {
        if (f) {
            f();
        }
    }
};

/// The transport, the clock, a dispatcher for `handler` and the channel over them.
struct LobbyNet {
    explicit LobbyNet(net::MessageHandler& handler) : dispatcher(handler) {}

    /// Opens and connects at once, as a lobby finds the connection.
    void connect() {
        channel.open("localhost", 27);
        transport.connect();
    }

    FakeTransport transport;
    FakeClock clock;
    net::Dispatcher dispatcher;
    ForwardingObserver observer;
    net::Channel channel{transport, dispatcher, clock, observer};
};

}  // namespace zarn::testing
