#pragma once
// The client's one connection to the game server as the windows use it: the real socket, the
// clock, the dispatcher and the paced channel, with the connection's events as Qt signals.

#include <QObject>
#include <QTimer>

#include <memory>

#include "net/Channel.h"
#include "net/QtTransport.h"

namespace zarn::app {

class ClientSession final : public QObject, private net::ChannelObserver {
    Q_OBJECT
public:
    /// `handler` receives every dispatched line; it must outlive the session.
    explicit ClientSession(net::MessageHandler& handler, QObject* parent = nullptr);
    /// The same over another transport and clock (tests script both); neither is owned.
    ClientSession(net::MessageHandler& handler, net::Transport& transport, const net::Clock& clock,
                  QObject* parent = nullptr);
    ~ClientSession() override;

    net::Channel& channel() { return *channel_; }
    const net::Channel& channel() const { return *channel_; }

    /// Opens a new connection and starts the 10,000 ms wait.
    void open(const std::string& host, std::uint16_t port);

signals:
    void connected();
    void connectTimedOut();
    /// "Bağlantı hatası oluştu!": a socket error; `wasOpen` tells whether a login had a connection.
    void connectionError(bool wasOpen);
    /// The server closed an open connection, or broke the protocol (`message` says how, UTF-8).
    void connectionLost(QString message);

private:
    void channelConnected() override;
    void channelConnectTimedOut() override;
    void channelError() override;
    void channelLost() override;
    void channelProtocolError(std::string_view what) override;
    void channelQuietCheckDue(std::uint32_t inMs) override;

    net::QtTransport ownTransport_;
    net::SteadyClock ownClock_;
    net::Dispatcher dispatcher_;
    std::unique_ptr<net::Channel> channel_;
    QTimer connectWatch_;
    QTimer quietWatch_;  // ends a reply or line that came without its line feed
    bool wasOpen_ = false;
};

}  // namespace zarn::app
