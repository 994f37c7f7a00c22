#pragma once
// The service's web site, served by the game server's own process through Qt's QHttpServer: the
// pages read the same account store and the same engine as the game, on the same thread, so there
// is no second process and no second copy of the rules.
//
// Safety: only GET (and the registration form's POST); every page carries a content type with its
// charset, nosniff, a content security policy without script, and no framing. Requests are capped in
// size, connections in number (in all and per address) and time, requests per address by a token
// bucket, and registrations per address by a slower one. The form is protected against cross-site
// forgery by a token tied to a cookie (HMAC with a secret made at start).

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "server/Passwords.h"
#include "server/web/Registration.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;

namespace zarn::server {
class AccountStore;
class Engine;
}  // namespace zarn::server

namespace zarn::server::web {

struct WebConfig {
    /// The version notes file; read at each request of the version page.
    QString notesPath;
    HashCost hashCost = HashCost::Interactive;
    /// Behind a reverse proxy on this machine: the client's address is the last one the proxy put
    /// in X-Forwarded-For (only believed from a loopback peer).
    bool behindProxy = false;
    int requestBurst = 120;
    std::int64_t requestIntervalMs = 50;  // 20 requests a second on average
    int registrationBurst = 5;
    std::int64_t registrationIntervalMs = 60'000;
    qint64 maxRequestBytes = 16 * 1024;
    int maxConnections = 256;
    int maxConnectionsPerAddress = 16;
    int idleTimeoutMs = 15'000;
    /// Milliseconds of a monotonic clock; tests inject their own.
    std::function<std::int64_t()> clock;
};

class WebServer final : public QObject {
    Q_OBJECT
public:
    WebServer(WebConfig config, AccountStore& accounts, const Engine& engine, QObject* parent = nullptr);
    ~WebServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    class Listener;
    struct Reply;

    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    Reply route(const QHttpServerRequest& request, const std::string& address);
    Reply home();
    Reply registrationForm(QByteArray cookieValue, const QString& name, const QString& message,
                           int status) const;
    void registerAccount(const QHttpServerRequest& request, const std::string& address,
                         QHttpServerResponder&& responder);
    Reply versionNotes(const QHttpServerRequest& request);
    Reply profile(const QHttpServerRequest& request);
    Reply chatLink(const QHttpServerRequest& request);
    QByteArray tokenFor(const QByteArray& cookie) const;
    std::string clientAddress(const QHttpServerRequest& request) const;
    std::int64_t now() const;
    static void send(QHttpServerResponder& responder, const Reply& reply);

    WebConfig config_;
    AccountStore& accounts_;
    const Engine& engine_;
    std::unique_ptr<QHttpServer> http_;
    Listener* listener_ = nullptr;
    QByteArray secret_;
    RateLimiter requests_;
    RateLimiter registrations_;
};

}  // namespace zarn::server::web
