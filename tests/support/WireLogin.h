#pragma once
// Logs in over the wire as the client does: the name and password typed in UTF-8 are put in the
// wire's code page and cleaned (NormalizeInput), the password becomes its PasswordDigest, and the
// client's own connection core (socket transport, channel, codec) sends the login and reads the
// answer directly. For tests of accounts made elsewhere (the web site's registration).

#include <QTest>

#include <optional>
#include <string>

#include "lobby/PasswordDigest.h"
#include "net/TextRules.h"
#include "net/Channel.h"
#include "net/Cp1254.h"
#include "net/Dispatcher.h"
#include "net/Protocol.h"
#include "platform/QtTransport.h"

namespace zarn::testsupport {

/// The server's answer to the login ("ok xxxxxxxx" or "0"), or nothing when no connection or no
/// answer came within `timeoutMs` (each).
inline std::optional<std::string> wireLogin(const std::string& host, quint16 port,
                                            const std::string& utf8Name, const std::string& utf8Password,
                                            int timeoutMs = 10'000) {
    struct Quiet final : net::MessageHandler {
        std::string_view ownUserName() const override { return {}; }
    } handler;
    struct Observer final : net::ChannelObserver {
        bool connected = false;
        bool failed = false;
        void channelConnected() override { connected = true; }
        void channelLost() override { failed = true; }
        void channelError() override { failed = true; }
    } observer;
    platform::QtTransport transport;
    platform::SteadyClock clock;
    net::Dispatcher dispatcher(handler);
    net::Channel channel(transport, dispatcher, clock, observer);
    channel.open(host, port);
    if (!QTest::qWaitFor([&] { return observer.connected || observer.failed; }, timeoutMs) ||
        !observer.connected) {
        return std::nullopt;
    }
    const std::string name = net::NormalizeInput(text::wire(utf8Name));
    const std::string digest = lobby::PasswordDigest(net::NormalizeInput(text::wire(utf8Password)));
    const net::Command login = net::loginCommand(name, digest);
    std::optional<std::string> reply;
    if (!login ||
        !channel.requestDirect(*login, [&](net::ReplyStatus, const std::string& text) { reply = text; })) {
        return std::nullopt;
    }
    [[maybe_unused]] const bool answered = QTest::qWaitFor([&] { return reply.has_value(); }, timeoutMs);
    channel.close();
    return reply;
}

}  // namespace zarn::testsupport
