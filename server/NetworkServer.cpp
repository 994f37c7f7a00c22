#include "server/NetworkServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include "net/Protocol.h"

namespace zarn::server {

namespace {
// A peer that leaves this much unread is not reading at all: it is cut off.
constexpr qint64 kMaxUnwritten = 1 << 20;
// Received bytes a socket holds for the engine. When they are not taken (the engine's own cap is
// reached), Qt stops reading from the system, and TCP makes the sender wait.
constexpr qint64 kReadBuffer = 64 * 1024;
}  // namespace

NetworkServer::NetworkServer(EngineConfig config, AccountStore& accounts, int maxConnections, QObject* parent)
    : QObject(parent), listener_(new QTcpServer(this)), maxConnections_(maxConnections) {
    clock_.start();
    engine_ = std::make_unique<Engine>(config, accounts, *this, *this);
    tick_.setSingleShot(true);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, [this] {
        engine_->tick(now());
        settle();
    });
    connect(listener_, &QTcpServer::newConnection, this, &NetworkServer::accept);
}

NetworkServer::~NetworkServer() {
    QThreadPool::globalInstance()->waitForDone();
    if (cluster_) {
        engine_->setCluster(ClusterPort::alone());  // the node goes first; the engine must not reach it
        cluster_.reset();
    }
}

bool NetworkServer::listen(const QHostAddress& address, quint16 port) {
    listener_->setListenBacklogSize(1024);  // a crowd that connects at once is not turned away
    return listener_->listen(address, port);
}

quint16 NetworkServer::port() const {
    return listener_->serverPort();
}

QString NetworkServer::errorString() const {
    return listener_->errorString();
}

void NetworkServer::accept() {
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        if (sockets_.size() >= maxConnections_) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const ConnId id = nextId_++;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setReadBufferSize(kReadBuffer);
        sockets_.insert(id, socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { readFrom(id); });
        // Queued: a close that the engine asks for must not call back into it.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, id] { gone(id); }, Qt::QueuedConnection);
        engine_->tick(now());
        engine_->connect(id, socket->peerAddress().toString().toStdString());
        settle();
    }
}

// Takes what the engine has room for; the rest stays in the socket's bounded buffer, and the socket
// is read again once the engine has caught up (see settle).
void NetworkServer::readFrom(ConnId id) {
    QTcpSocket* socket = sockets_.value(id);
    if (socket == nullptr) {
        return;
    }
    if (cluster_ && cluster_->carriesSocket(id)) {
        // The session runs on another node: the bytes go there as they came.
        cluster_->socketBytes(id, socket->readAll());
        return;
    }
    engine_->tick(now());
    // What the socket holds is at most its read buffer; the engine says how much of it it took.
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    const std::size_t taken = engine_->receiveBytes(
        id, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    socket->skip(static_cast<qint64>(taken));
    if (socket->bytesAvailable() > 0) {
        stalled_.insert(id);
    }
    settle();
}

void NetworkServer::gone(ConnId id) {
    QTcpSocket* socket = sockets_.take(id);
    if (socket == nullptr) {
        return;
    }
    socket->deleteLater();
    if (cluster_ && cluster_->carriesSocket(id)) {
        cluster_->socketGone(id);
        return;
    }
    engine_->tick(now());
    engine_->disconnect(id);
    settle();
}

// Lines are gathered per connection during an engine call and written once at its end: one
// write and one flush per socket instead of one per line, and no write notifier round trip.
void NetworkServer::send(ConnId id, std::string_view bytes) {
    if (cluster_ && cluster_->isGuest(id)) {
        cluster_->guestOutput(id, bytes);
        return;
    }
    QByteArray& pending = unsent_[id];
    if (pending.isEmpty()) {
        dirty_.push_back(id);
    }
    pending.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void NetworkServer::writeOut() {
    if (cluster_) {
        cluster_->flush();
    }
    for (ConnId id : dirty_) {
        const QByteArray bytes = unsent_.take(id);
        QTcpSocket* socket = sockets_.value(id);
        if (socket == nullptr || socket->state() != QAbstractSocket::ConnectedState || bytes.isEmpty()) {
            continue;
        }
        socket->write(bytes);
        socket->flush();
        if (socket->bytesToWrite() > kMaxUnwritten) {
            socket->abort();  // `disconnected` follows, queued
        }
    }
    dirty_.clear();
    for (ConnId id : closing_) {
        if (QTcpSocket* socket = sockets_.value(id)) {
            socket->disconnectFromHost();  // after what is still unwritten
        }
    }
    closing_.clear();
}

void NetworkServer::close(ConnId id) {
    if (cluster_ && cluster_->isGuest(id)) {
        cluster_->guestClose(id);
        return;
    }
    closing_.push_back(id);
}

void NetworkServer::joinCluster(const cluster::NodeSettings& settings) {
    cluster_ = std::make_unique<cluster::ClusterNode>(settings, *this, this);
    engine_->setCluster(*cluster_);
    cluster_->start();
}

void NetworkServer::writeToSocket(ConnId id, const QByteArray& bytes) {
    QTcpSocket* socket = sockets_.value(id);
    if (socket == nullptr || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    socket->write(bytes);
    socket->flush();
    if (socket->bytesToWrite() > kMaxUnwritten) {
        socket->abort();
    }
}

void NetworkServer::closeSocket(ConnId id) {
    if (QTcpSocket* socket = sockets_.value(id)) {
        socket->disconnectFromHost();
    }
}

std::optional<PasswordResult> NetworkServer::submit(std::uint64_t ticket, const PasswordJob& job) {
    QPointer<NetworkServer> self(this);
    QThreadPool::globalInstance()->start([self, ticket, job] {
        const PasswordResult result = runPasswordJob(job);
        if (self.isNull()) {
            return;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, ticket, result] {
                if (!self.isNull()) {
                    self->engine_->tick(self->now());
                    self->engine_->passwordDone(ticket, result);
                    self->settle();
                }
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

void NetworkServer::settle() {
    writeOut();
    // Sockets whose input waited for the engine are read again, from the event loop, once there is room.
    for (auto it = stalled_.begin(); it != stalled_.end();) {
        if (!sockets_.contains(*it)) {
            it = stalled_.erase(it);
        } else if (engine_->inputRoom(*it) > 0) {
            const ConnId id = *it;
            it = stalled_.erase(it);
            QMetaObject::invokeMethod(
                this, [this, id] { readFrom(id); }, Qt::QueuedConnection);
        } else {
            ++it;
        }
    }
    const std::optional<std::int64_t> due = engine_->nextDueMs();
    if (!due) {
        tick_.stop();
        return;
    }
    const std::int64_t wait = std::max<std::int64_t>(0, *due - now());
    tick_.start(static_cast<int>(std::min<std::int64_t>(wait, 60'000)));
}

QString NetworkServer::admin(const QString& command) {
    engine_->tick(now());
    const std::string reply = engine_->admin(command.toStdString());
    settle();
    return QString::fromStdString(reply);
}

void NetworkServer::shutdown(std::function<void()> done) {
    listener_->close();
    engine_->shutdown();
    if (cluster_) {
        // People here whose session is on another node end as everyone here does.
        const QByteArray ended =
            QByteArray::fromStdString(net::serverline::connectionEnded(net::EndKind::System)) + '\n';
        for (auto it = sockets_.cbegin(); it != sockets_.cend(); ++it) {
            if (cluster_->carriesSocket(it.key())) {
                writeToSocket(it.key(), ended);
                closeSocket(it.key());
            }
        }
    }
    writeOut();
    auto finished = std::make_shared<bool>(false);
    auto finish = [done, finished] {
        if (!*finished) {
            *finished = true;
            done();
        }
    };
    QTimer::singleShot(1000, this, finish);
    if (sockets_.isEmpty()) {
        finish();
        return;
    }
    auto* check = new QTimer(this);
    check->setInterval(20);
    connect(check, &QTimer::timeout, this, [this, check, finish] {
        bool flushed = true;
        for (QTcpSocket* socket : std::as_const(sockets_)) {
            flushed = flushed &&
                      (socket->state() == QAbstractSocket::UnconnectedState || socket->bytesToWrite() == 0);
        }
        if (flushed) {
            check->stop();
            finish();
        }
    });
    check->start();
}

}  // namespace zarn::server
