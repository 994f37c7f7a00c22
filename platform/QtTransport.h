#pragma once
// Transport over a non-blocking QTcpSocket, and the real millisecond clock.

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>

#include "net/Transport.h"

namespace zarn::platform {

class QtTransport final : public QObject, public net::Transport {
    Q_OBJECT
public:
    explicit QtTransport(QObject* parent = nullptr);
    ~QtTransport() override;

    void open(const std::string& host, std::uint16_t port) override;
    void close() override;
    bool isActive() const override;
    void write(std::string_view bytes) override;

private:
    void attach();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();

    QTcpSocket* socket_ = nullptr;  // a fresh socket per connection, so a closed one stays silent
};

class SteadyClock final : public net::Clock {
public:
    SteadyClock() { timer_.start(); }
    std::uint32_t nowMs() const override { return static_cast<std::uint32_t>(timer_.elapsed()); }

private:
    QElapsedTimer timer_;
};

}  // namespace zarn::platform
