#pragma once
// The session on the event loop: the real socket and clock, the timers the connection needs, and
// the locale's time of day, around the client's session (app/Session.h), which it owns.

#include <QObject>
#include <QTimer>

#include <memory>

#include "app/Session.h"
#include "platform/QtTransport.h"

namespace zarn::platform {

/// The ports of the session that the program provides (settings, boxes, browser, sounds and the
/// remembered password); none is owned.
struct ClientPorts {
    app::ClientSettings& settings;
    app::PromptPort& prompts;
    app::BrowserPort& browser;
    app::SoundPort& sounds;
    lobby::SecretStore& secrets;
};

class ClientSession final : public QObject, private app::SessionTimers, private app::SessionObserver {
    Q_OBJECT
public:
    /// Over the real socket and clock.
    explicit ClientSession(ClientPorts ports, QObject* parent = nullptr);
    /// Over another transport and clock (tests script both); neither is owned.
    ClientSession(ClientPorts ports, net::Transport& transport, const net::Clock& clock,
                  QObject* parent = nullptr);
    ~ClientSession() override;

    app::Session& session() { return *session_; }

private:
    // SessionTimers
    void watchConnection(bool on) override;
    void checkQuietTailIn(std::uint32_t inMs) override;
    // SessionObserver: a malformed line is noted for whoever debugs the server.
    void lineRejected(std::string_view line, std::string_view reason) override;

    platform::QtTransport ownTransport_;
    platform::SteadyClock ownClock_;
    QTimer connectWatch_;
    QTimer quietWatch_;  // ends a reply or line that came without its line feed
    std::unique_ptr<app::Session> session_;
};

/// The locale's long time format without its time zone, as the transcript's headers show it
/// (Windows-1254).
std::string timeOfDay();

}  // namespace zarn::platform
