/*
 * Serves the site's pages over HTTP, limits connections and requests, and creates accounts from a
 * form. Listener caps and watches the sockets before QHttpServer reads them; handle then asks the
 * request limiter, gives a form post to registerAccount and passes other requests to route, whose
 * Reply goes out through send. An accepted registration is answered later: the password is hashed
 * on the thread pool, and a queued call brings the result back to the server's thread, where the
 * account is created. No request arrives before listen has succeeded.
 */
#include "server/web/WebServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <vector>

#include "net/Cp1254.h"
#include "server/AccountStore.h"
#include "server/Engine.h"
#include "server/web/WebPages.h"

// Resources live in a static library: they are registered by name, outside any namespace.
static void initWebResources() {
    // Without this call the linker may drop the resource object from the static library, and the
    // ":/web/" files that route reads would not be found.
    Q_INIT_RESOURCE(web);
}

namespace zarn::server::web {

namespace {

using Status = QHttpServerResponder::StatusCode;

// What is not listed falls back to 'none', so the browser blocks it. A page that starts to use a
// script, a font or a picture from elsewhere needs its directive here.
constexpr const char* kPolicy =
    "default-src 'none'; img-src 'self'; style-src 'self'; form-action 'self'; frame-ancestors 'none'; "
    "base-uri 'none'";
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kCookie = "kayit";

// A missing key gives an empty string, the same as a key sent without a value.
QString queryValue(const QUrlQuery& query, const QString& key) {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// A form body: application/x-www-form-urlencoded, where "+" stands for a blank.
QUrlQuery formBody(const QByteArray& body) {
    QByteArray text = body;
    // Must come before the parsing, since QUrlQuery leaves "+" alone. A typed plus arrives as %2B
    // and is not touched: "a+b%2Bc" ends up as "a b+c".
    text.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(text));
}

// Header names compare without regard to case, and the first match wins. An absent header and an
// empty one look the same to the callers.
QByteArray header(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QByteArray cookie(const QHttpServerRequest& request, const QByteArray& name) {
    for (const QByteArray& part : header(request, "Cookie").split(';')) {
        const QByteArray item = part.trimmed();
        // The "=" is part of the comparison, so looking for "kayit" does not match "kayit2=x". The
        // trim above removes the blank that follows each semicolon.
        if (item.startsWith(name + '=')) {
            return item.mid(name.size() + 1);
        }
    }
    return {};
}

}  // namespace

// What a page method hands back: plain data, so the method needs no responder and send alone adds
// the common headers.
struct WebServer::Reply {
    Reply(int status, QByteArray body, QByteArray contentType = kHtml)
        : status(status), body(std::move(body)), contentType(std::move(contentType)) {}
    int status = 200;
    QByteArray body;
    QByteArray contentType;
    // Headers beyond the ones send always writes, such as Set-Cookie, Allow or Retry-After.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    bool cacheable = false;
};

// Accepts connections for QHttpServer, and bounds them before it sees a byte: how many there are
// (in all and per address), how long one may sit idle, and how much a request may hold.
class WebServer::Listener final : public QTcpServer {
public:
    Listener(const WebConfig& config, QObject* parent) : QTcpServer(parent), config_(config) {}

protected:
    // Builds the socket itself so that the limits are in place before QHttpServer gets it. A
    // refused connection never reaches addPendingConnection.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        const QString address = socket->peerAddress().toString();
        int& fromAddress = perAddress_[address];
        // Behind a proxy the connections share the proxy's address, so only the total counts.
        // Otherwise, with the default of 16, an address that has 16 open sockets is refused its
        // 17th.
        if (open_ >= config_.maxConnections ||
            (!config_.behindProxy && fromAddress >= config_.maxConnectionsPerAddress)) {
            // The lookup above created a zero entry for a new address; left in place, refused
            // addresses would pile up in the table.
            if (fromAddress == 0) {
                perAddress_.remove(address);
            }
            socket->abort();
            socket->deleteLater();
            return;
        }
        ++open_;
        ++fromAddress;
        // Counted down when the socket object is destroyed, however the connection ended.
        // Connected only after the counters went up, so a socket refused above does not lower
        // them.
        connect(socket, &QObject::destroyed, this, [this, address] {
            --open_;
            if (--perAddress_[address] <= 0) {
                perAddress_.remove(address);
            }
        });
        // Qt reads no more than this from the system for the socket: the request's bytes stay bounded
        // even while QHttpServer holds them for an unfinished request.
        socket->setReadBufferSize(config_.maxRequestBytes);
        // Only incoming data restarts this timer: after idleTimeoutMs without a byte from the
        // client the connection is aborted, even if it still waits for an answer. The timer is the
        // socket's child and goes with it.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle->start(config_.idleTimeoutMs);
        // Connected before QHttpServer's own handler, so it sees each chunk first. QHttpServer takes
        // everything available on each signal, so what is available now is what just arrived.
        auto received = std::make_shared<qint64>(0);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, idle, received] {
            idle->start(config_.idleTimeoutMs);
            *received += socket->bytesAvailable();
            // Header and body bytes count together, and reaching the limit is already too much:
            // with 16384, chunks of 10000 and 6384 bytes are refused. The large negative value set
            // here keeps later chunks from triggering a second refusal.
            if (*received >= config_.maxRequestBytes) {
                *received = -(qint64{1} << 62);  // refused once
                // Queued, so the refusal is written after the other readyRead handlers,
                // QHttpServer's included, have finished with this chunk.
                QMetaObject::invokeMethod(
                    socket, [socket] { refuseTooLarge(socket); }, Qt::QueuedConnection);
            }
        });
        // A response went out: the next request starts counting afresh.
        connect(socket, &QTcpSocket::bytesWritten, socket, [received] {
            // A negative count marks a refused socket and has to stay: sending the 413 answer
            // raises this signal too.
            if (*received > 0) {
                *received = 0;
            }
        });
        // Comes last, because QHttpServer may take the socket from here on and connect its own
        // handler, which must run after the one above.
        addPendingConnection(socket);
    }

private:
    // Writes the raw answer to the socket, since an unfinished request has no responder yet.
    static void refuseTooLarge(QTcpSocket* socket) {
        const QByteArray body = messagePage(QStringLiteral("İstek çok büyük"),
                                            QStringLiteral("Bu istek sunucunun kabul ettiğinden büyük."));
        socket->write(
            "HTTP/1.1 413 Payload Too Large\r\nContent-Type: text/html; charset=utf-8\r\n"
            "X-Content-Type-Options: nosniff\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the pending bytes are sent; abort would throw the answer away.
        socket->disconnectFromHost();
    }

    const WebConfig& config_;
    int open_ = 0;
    // Open sockets by peer address; an address without any has no entry.
    QHash<QString, int> perAddress_;
};

// The limiters read config_, not the parameter, which has been moved from by then; config_ must
// therefore stay declared before them.
WebServer::WebServer(WebConfig config, AccountStore& accounts, const Engine& engine, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      accounts_(accounts),
      engine_(engine),
      http_(std::make_unique<QHttpServer>()),
      requests_(config_.requestBurst, config_.requestIntervalMs),
      registrations_(config_.registrationBurst, config_.registrationIntervalMs) {
    initWebResources();
    // An injected clock is kept. The default counts milliseconds from construction, and the shared
    // pointer keeps its timer alive in each copy of the function.
    if (!config_.clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        config_.clock = [started] { return started->elapsed(); };
    }
    secret_.resize(32);
    // Fills the 32 bytes as eight 32-bit numbers, so the size must stay a multiple of 4. The
    // secret is new at each start: a form opened before a restart fails the token check and is
    // shown again with a new token.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret_.data()), secret_.size() / 4);
    // Every request comes through the one handler, which picks the page by path and method.
    http_->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, std::move(responder));
    });
}

// Defined here because the header only declares QHttpServer, and unique_ptr needs the complete
// type to delete it.
WebServer::~WebServer() = default;

// Binds only a listener that is already listening. After a failure listener_ stays set, so
// errorString can give the reason. With port 0 the system picks one, which port then returns.
bool WebServer::listen(const QHostAddress& address, quint16 port) {
    listener_ = new Listener(config_, this);
    if (!listener_->listen(address, port)) {
        return false;
    }
    http_->bind(listener_);
    return true;
}

quint16 WebServer::port() const {
    return listener_ != nullptr ? listener_->serverPort() : 0;
}

QString WebServer::errorString() const {
    return listener_ != nullptr ? listener_->errorString() : QString();
}

std::int64_t WebServer::now() const {
    return config_.clock();
}

// Gives the key for both rate limiters. A proxy appends the peer it saw, so only the last entry is
// its own word: "a, b" gives "b". From a peer that is not loopback the header is ignored, and an
// empty entry falls back to the peer.
std::string WebServer::clientAddress(const QHttpServerRequest& request) const {
    const QHostAddress peer = request.remoteAddress();
    if (config_.behindProxy && peer.isLoopback()) {
        const QList<QByteArray> chain = header(request, "X-Forwarded-For").split(',');
        const QByteArray last = chain.isEmpty() ? QByteArray() : chain.back().trimmed();
        if (!last.isEmpty()) {
            return last.toStdString();
        }
    }
    return peer.toString().toStdString();
}

// The order is fixed: status line, headers, then the body, which completes the answer. A responder
// must be used for one reply only.
void WebServer::send(QHttpServerResponder& responder, const Reply& reply) {
    responder.writeStatusLine(static_cast<Status>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Content-Security-Policy", kPolicy);
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Referrer-Policy",
                          "same-origin");  // no-referrer would make the form's Origin "null"
    responder.writeHeader("Cache-Control", reply.cacheable ? "public, max-age=3600" : "no-store");
    for (const auto& [name, value] : reply.headers) {
        responder.writeHeader(name, value);
    }
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

// The request limit comes before any page is built or account read, and unknown paths count too. A
// registration post has to pass this limiter and then the slower one.
void WebServer::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    const std::string address = clientAddress(request);
    if (!requests_.allow(address, now())) {
        Reply reply{429,
                    messagePage(QStringLiteral("Çok fazla istek"),
                                QStringLiteral("Bu adresten çok fazla istek geldi; lütfen biraz bekleyin."))};
        reply.headers.emplace_back("Retry-After", "10");
        send(responder, reply);
        return;
    }
    if (request.url().path() == u"/kayit.php" && request.method() == QHttpServerRequest::Method::Post) {
        registerAccount(request, address, std::move(responder));
        return;
    }
    send(responder, route(request, address));
}

WebServer::Reply WebServer::route(const QHttpServerRequest& request, const std::string&) {
    const QString path = request.url().path();
    // A new page needs an entry here and a branch below; a path with an entry alone would fall
    // through and be served the banner.
    static const QStringList kPages = {
        QStringLiteral("/"),          QStringLiteral("/index.php"),  QStringLiteral("/kayit.php"),
        QStringLiteral("/surum.php"), QStringLiteral("/bilgi.php"),  QStringLiteral("/k.php"),
        QStringLiteral("/r.swf"),     QStringLiteral("/banner.png"), QStringLiteral("/site.css")};
    if (!kPages.contains(path)) {
        return {404, notFoundPage()};
    }
    // Paths are checked first, so a post to an unknown path gets 404, not 405. HEAD is refused
    // here as well.
    if (request.method() != QHttpServerRequest::Method::Get) {
        Reply reply{405, messagePage(QStringLiteral("İzin verilmeyen istek"),
                                     QStringLiteral("Bu sayfa yalnızca görüntülenebilir."))};
        reply.headers.emplace_back("Allow", path == u"/kayit.php" ? "GET, POST" : "GET");
        return reply;
    }
    if (path == u"/" || path == u"/index.php") {
        return home();
    }
    if (path == u"/kayit.php") {
        // Passing on the cookie the browser already has keeps the token the same, so a form open
        // in another tab stays valid.
        return registrationForm(cookie(request, kCookie), QString(), QString(), 200);
    }
    if (path == u"/surum.php") {
        return versionNotes(request);
    }
    if (path == u"/bilgi.php") {
        return profile(request);
    }
    if (path == u"/k.php") {
        return chatLink(request);
    }
    // The banner: the client's strip shows this picture, and the banner's old address (r.swf) serves
    // it too.
    const bool css = path == u"/site.css";
    QFile file(css ? QStringLiteral(":/web/site.css") : QStringLiteral(":/web/banner.png"));
    file.open(QIODevice::ReadOnly);
    Reply reply{200, file.readAll(), css ? "text/css; charset=utf-8" : "image/png"};
    reply.cacheable = true;
    return reply;
}

WebServer::Reply WebServer::home() {
    HomeData data;
    data.online = engine_.serviceUsers();
    data.tables = engine_.serviceTables();
    data.top = accounts_.topPlayers(10);
    return {200, homePage(data)};
}

// The token is computed from the cookie, so nothing is stored per form: the same cookie gives the
// same 64 hex digits until the server restarts.
QByteArray WebServer::tokenFor(const QByteArray& cookieValue) const {
    return QMessageAuthenticationCode::hash(cookieValue, secret_, QCryptographicHash::Sha256).toHex();
}

// The form, with a fresh anti-forgery token: a random cookie value and its HMAC in a hidden field.
// Another site can make a browser send the cookie, but cannot read the page to learn the token.
WebServer::Reply WebServer::registrationForm(QByteArray value, const QString& name, const QString& message,
                                             int status) const {
    // A value of the right length is reused. A new one is two 64-bit numbers in hex, each padded
    // to 16 digits, "abc" becoming "0000000000000abc"; without the padding a small number would
    // make a value that registerAccount refuses for its length.
    if (value.size() != 32) {
        value = QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0') +
                QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
    }
    Reply reply{status, registrationPage(name, message, QString::fromLatin1(tokenFor(value)))};
    reply.headers.emplace_back(
        "Set-Cookie", QByteArray(kCookie) + '=' + value + "; Path=/kayit.php; HttpOnly; SameSite=Strict");
    return reply;
}

// Runs the cheap checks first (rate, token, fields, name) and the costly hash last. A refusal
// sends the form again with the typed name but without the passwords.
void WebServer::registerAccount(const QHttpServerRequest& request, const std::string& address,
                                QHttpServerResponder&& responder) {
    const QUrlQuery form = formBody(request.body());
    const QString name = queryValue(form, QStringLiteral("ad"));
    const QByteArray value = cookie(request, kCookie);
    // Holds references to this call's locals and to the responder, so it is usable only until the
    // responder is moved away below.
    const auto refuse = [&](const QString& message, int status) {
        send(responder, registrationForm(value, name, message, status));
    };
    if (!registrations_.allow(address, now())) {
        refuse(QStringLiteral(
                   "Bu adresten çok fazla kayıt denemesi yapıldı; lütfen biraz sonra yeniden deneyin."),
               429);
        return;
    }
    const QByteArray origin = header(request, "Origin");
    const QByteArray host = header(request, "Host");
    // Browsers may leave Origin out, and the token still has to match then. Both schemes are
    // accepted because Host does not tell which one the browser used.
    const bool sameOrigin = origin.isEmpty() || origin == "http://" + host || origin == "https://" + host;
    if (value.size() != 32 || !sameOrigin ||
        queryValue(form, QStringLiteral("jeton")).toLatin1() != tokenFor(value)) {
        refuse(QStringLiteral("Formun süresi dolmuş ya da form başka bir yerden gönderilmiş; lütfen yeniden "
                              "deneyin."),
               403);
        return;
    }
    const RegistrationCheck check = checkRegistration(name, queryValue(form, QStringLiteral("parola")),
                                                      queryValue(form, QStringLiteral("parola2")));
    if (!check.refusal.isEmpty()) {
        refuse(check.refusal, 422);
        return;
    }
    // Saves a useless hash; the binding answer comes from create below, as the name can be taken
    // meanwhile.
    if (accounts_.find(check.name)) {
        refuse(QStringLiteral("Bu kullanıcı adı alınmış; lütfen başka bir ad seçin."), 409);
        return;
    }
    // Hashing is slow on purpose: it runs on the pool, and the answer is written when it is done,
    // unless the browser has gone away meanwhile.
    auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
    // Becomes null when the socket is destroyed while the hash is running.
    const QPointer<QTcpSocket> socket = pending->socket();
    const QPointer<WebServer> self(this);
    const std::string digest = check.digest;
    const std::string wireName = check.name;
    const HashCost cost = config_.hashCost;
    // Captures copies, since the request and the locals are gone when the task runs, and the cost
    // is copied so that the pool thread does not read config_.
    QThreadPool::globalInstance()->start([self, socket, pending, digest, wireName, name, value, cost] {
        const std::string hash = hashPassword(digest, cost);
        if (self.isNull()) {
            return;
        }
        // Brings the work back to the server's thread, where the account store and the socket are
        // used.
        QMetaObject::invokeMethod(
            self.data(),
            [self, socket, pending, hash, wireName, name, value] {
                // Checked before create: if the browser has left, no account is made, and the same
                // name can be registered again.
                if (self.isNull() || socket.isNull() || socket->state() != QAbstractSocket::ConnectedState) {
                    return;
                }
                Account account;
                account.name = wireName;
                account.passwordHash = hash;
                // An empty hash means hashing failed, and it must not be stored as an account's
                // password.
                if (hash.empty()) {
                    send(*pending, {500, messagePage(QStringLiteral("Hata"),
                                                     QStringLiteral("Hesap şu anda oluşturulamadı; lütfen "
                                                                    "yeniden deneyin."))});
                } else if (!self->accounts_.create(account)) {
                    // Taken meanwhile (another form, or a login with open registration).
                    send(*pending,
                         self->registrationForm(
                             value, name,
                             QStringLiteral("Bu kullanıcı adı alınmış; lütfen başka bir ad seçin."), 409));
                } else {
                    send(*pending, {201, registeredPage(wireName)});
                }
            },
            Qt::QueuedConnection);
    });
}

WebServer::Reply WebServer::versionNotes(const QHttpServerRequest& request) {
    return {200, versionPage(queryValue(request.query(), QStringLiteral("s")),
                             loadReleaseNotes(config_.notesPath))};
}

WebServer::Reply WebServer::profile(const QHttpServerRequest& request) {
    // The client sends the name percent-encoded as UTF-8; names are stored in the wire's code page.
    const QString asked = queryValue(request.query(), QStringLiteral("b"));
    const std::string wireName = text::wire(asked.toStdString());
    const std::optional<PlayerRecord> player = accounts_.record(wireName);
    // The page gets the name as it was asked, in Unicode, not the converted wire name used for the
    // lookup.
    if (!player) {
        return {404, playerNotFoundPage(asked)};
    }
    return {200, profilePage(*player, accounts_.ratingHistory(wireName, 200), engine_.isOnlineInService(wireName))};
}

// Answers 200 with a page and sends no redirect, whatever the text is.
WebServer::Reply WebServer::chatLink(const QHttpServerRequest& request) {
    return {200, chatLinkPage(queryValue(request.query(), QStringLiteral("k")))};
}

}  // namespace zarn::server::web
