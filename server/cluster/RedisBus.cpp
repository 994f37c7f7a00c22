/*
 * Keeps two hiredis connections to Redis alive and turns their callbacks into Qt signals. An
 * attempt goes through connectRole and then onAuth; the sender is ready there, the listener only
 * once its subscriptions are confirmed. A Link on each context leads the static callbacks back to
 * the bus, and a cleared one makes late callbacks return early. The functions ready and lost keep
 * the two readiness flags and report a change once for the pair. After a loss the retry timer
 * replaces only the missing connection.
 */
#include "server/cluster/RedisBus.h"

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <QSocketNotifier>
#include <QtDebug>

#include <array>

namespace zarn::server::cluster {

namespace {

constexpr int kRetryMs = 500;

// What a hiredis context's user pointer holds: which bus and which of its two connections. The
// bus clears `bus` before it frees the contexts, so late callbacks find nobody.
struct Link {
    RedisBus* bus = nullptr;
    // An int because RedisBus::Role is private and cannot be named out here; connectRole casts it
    // in and the callbacks cast it back.
    int role = 0;
};

}  // namespace

// hiredis's event hooks on Qt's socket notifiers. hiredis may free its context from inside a read
// (a broken connection); its cleanup hook then forgets the context, and this object goes later,
// from the event loop, never from inside its own notifier's signal.
class RedisBus::Events final : public QObject {
public:
    // The hooks are C function pointers, so the lambdas capture nothing and find this object
    // through ev.data. It has no parent: the cleanup hook is what ends it.
    explicit Events(redisAsyncContext* context) : context_(context) {
        context->ev.data = this;
        context->ev.addRead = [](void* self) { static_cast<Events*>(self)->watch(read_of(self), QSocketNotifier::Read); };
        context->ev.delRead = [](void* self) { static_cast<Events*>(self)->unwatch(read_of(self)); };
        context->ev.addWrite = [](void* self) { static_cast<Events*>(self)->watch(write_of(self), QSocketNotifier::Write); };
        context->ev.delWrite = [](void* self) { static_cast<Events*>(self)->unwatch(write_of(self)); };
        context->ev.cleanup = [](void* self) {
            auto* events = static_cast<Events*>(self);
            events->unwatch(events->read_);
            events->unwatch(events->write_);
            events->context_ = nullptr;
            events->deleteLater();
        };
    }

private:
    static QSocketNotifier*& read_of(void* self) { return static_cast<Events*>(self)->read_; }
    static QSocketNotifier*& write_of(void* self) { return static_cast<Events*>(self)->write_; }

    // hiredis asks for the same direction repeatedly, so one notifier per direction is made and
    // then reused. The reference lets this code fill read_ or write_ itself.
    void watch(QSocketNotifier*& notifier, QSocketNotifier::Type type) {
        if (notifier != nullptr || context_ == nullptr) {
            if (notifier != nullptr) {
                notifier->setEnabled(true);
            }
            return;
        }
        notifier = new QSocketNotifier(context_->c.fd, type, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, type] {
            if (context_ == nullptr) {
                return;
            }
            if (type == QSocketNotifier::Read) {
                redisAsyncHandleRead(context_);
            } else {
                redisAsyncHandleWrite(context_);
            }
        });
    }
    static void unwatch(QSocketNotifier*& notifier) {
        if (notifier != nullptr) {
            // This can run inside the notifier's own activated signal, for example when the last
            // output has been written. Disabling stops further activations until the deferred
            // delete.
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
        }
    }

    redisAsyncContext* context_;
    QSocketNotifier* read_ = nullptr;
    QSocketNotifier* write_ = nullptr;
};

RedisBus::RedisBus(Settings settings, QList<QByteArray> channels, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), channels_(std::move(channels)) {
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, [this] {
        // A null pointer means that no attempt is under way. connectRole stores the context before
        // the connection is finished, so a slow attempt is not doubled at the next tick.
        if (sender_ == nullptr) {
            connectRole(Role::Sender);
        }
        if (listener_ == nullptr) {
            connectRole(Role::Listener);
        }
    });
}

RedisBus::~RedisBus() {
    for (redisAsyncContext* c : {sender_, listener_}) {
        if (c != nullptr) {
            auto* link = static_cast<Link*>(c->data);
            link->bus = nullptr;
            // A connected context says goodbye through onDisconnect, which deletes the Link; one
            // still connecting does not.
            const bool connected = (c->c.flags & REDIS_CONNECTED) != 0;
            // The Link must outlive this call, which runs the pending reply callbacks, and they
            // still read it through c->data.
            redisAsyncFree(c);
            if (!connected) {
                delete link;
            }
        }
    }
}

void RedisBus::start() {
    retry_.start();
    connectRole(Role::Sender);
    connectRole(Role::Listener);
}

void RedisBus::connectRole(Role role) {
    redisAsyncContext* c = redisAsyncConnect(settings_.host.toUtf8().constData(), settings_.port);
    if (c == nullptr) {
        return;
    }
    if (c->err != 0) {
        redisAsyncFree(c);  // refused at once: the retry timer tries again
        return;
    }
    // From here the Link goes with the context: onConnect deletes it on failure, onDisconnect
    // after a working connection, the destructor for an unfinished attempt. The early returns
    // above come before any Link or callback is set.
    c->data = new Link{this, static_cast<int>(role)};
    new Events(c);
    redisAsyncSetConnectCallback(c, &RedisBus::onConnect);
    redisAsyncSetDisconnectCallback(c, &RedisBus::onDisconnect);
    context(role) = c;
    // The first command proves the password (or, without one, that Redis answers at all).
    if (settings_.password.isEmpty()) {
        redisAsyncCommand(c, &RedisBus::onAuth, nullptr, "PING");
    } else {
        // Explicit lengths keep a password with spaces one argument. hiredis copies the arguments
        // into its output buffer, so these arrays may go out of scope.
        const std::array<const char*, 2> argv{"AUTH", settings_.password.constData()};
        const std::array<std::size_t, 2> lengths{4, static_cast<std::size_t>(settings_.password.size())};
        redisAsyncCommandArgv(c, &RedisBus::onAuth, nullptr, 2, const_cast<const char**>(argv.data()),
                              lengths.data());
    }
}

void RedisBus::onConnect(const redisAsyncContext* c, int status) {
    auto* link = static_cast<Link*>(c->data);
    if (status != REDIS_OK && link != nullptr) {
        // hiredis frees the context after this callback.
        if (link->bus != nullptr) {
            link->bus->lost(static_cast<Role>(link->role), "cannot connect");
        }
        // Deleted here because hiredis calls onDisconnect only for a context that had connected.
        delete link;
        const_cast<redisAsyncContext*>(c)->data = nullptr;  // replies still pending find nobody
    }
}

void RedisBus::onDisconnect(const redisAsyncContext* c, int) {
    auto* link = static_cast<Link*>(c->data);
    if (link == nullptr) {
        return;
    }
    if (link->bus != nullptr) {
        link->bus->lost(static_cast<Role>(link->role), "connection lost");
    }
    delete link;
    const_cast<redisAsyncContext*>(c)->data = nullptr;
}

void RedisBus::onAuth(redisAsyncContext* c, void* reply, void*) {
    auto* link = static_cast<Link*>(c->data);
    auto* r = static_cast<redisReply*>(reply);
    // A null reply means the connection ended before Redis answered; onConnect or onDisconnect
    // reports that.
    if (link == nullptr || link->bus == nullptr || r == nullptr) {
        return;
    }
    RedisBus& bus = *link->bus;
    if (r->type == REDIS_REPLY_ERROR) {
        qWarning("zarn-okey-server: the bus refused this node (wrong or missing password?)");
        // The disconnect leads through onDisconnect to lost, which empties the slot, so the retry
        // timer tries again with the same password.
        redisAsyncDisconnect(c);
        return;
    }
    if (static_cast<Role>(link->role) == Role::Sender) {
        bus.ready(Role::Sender);
        return;
    }
    std::vector<const char*> argv{"SUBSCRIBE"};
    std::vector<std::size_t> lengths{9};
    for (const QByteArray& channel : bus.channels_) {
        argv.push_back(channel.constData());
        lengths.push_back(static_cast<std::size_t>(channel.size()));
    }
    // The count starts over for each listener connection. With two channels the confirmations make
    // it 1 and then 2, which calls ready; a 2 left from an earlier connection would run on to 3
    // and 4 and never match.
    bus.subscribed_ = 0;
    redisAsyncCommandArgv(c, &RedisBus::onSubscribed, nullptr, static_cast<int>(argv.size()), argv.data(),
                          lengths.data());
}

void RedisBus::onSubscribed(redisAsyncContext* c, void* reply, void*) {
    auto* link = static_cast<Link*>(c->data);
    auto* r = static_cast<redisReply*>(reply);
    // Redis sends confirmations and messages alike as arrays of three: the kind, the channel, then
    // a count or the payload. This callback gets both, and passes over other shapes.
    if (link == nullptr || link->bus == nullptr || r == nullptr || r->type != REDIS_REPLY_ARRAY ||
        r->elements != 3 || r->element[0]->type != REDIS_REPLY_STRING) {
        return;
    }
    RedisBus& bus = *link->bus;
    const QByteArray kind(r->element[0]->str, static_cast<qsizetype>(r->element[0]->len));
    if (kind == "message" && r->element[1]->type == REDIS_REPLY_STRING &&
        r->element[2]->type == REDIS_REPLY_STRING) {
        emit bus.message(QByteArray(r->element[1]->str, static_cast<qsizetype>(r->element[1]->len)),
                         QByteArray(r->element[2]->str, static_cast<qsizetype>(r->element[2]->len)));
    } else if (kind == "subscribe" && ++bus.subscribed_ == bus.channels_.size()) {
        bus.ready(Role::Listener);
    }
}

void RedisBus::ready(Role role) {
    (role == Role::Sender ? senderReady_ : listenerReady_) = true;
    // Whichever connection finishes second raises the signal.
    if (isUp() && !wasUp_) {
        wasUp_ = true;
        emit upChanged(true);
    }
}

void RedisBus::lost(Role role, const char* why) {
    // The pointer and the flag are reset before the signal, so a slot of upChanged already sees
    // isUp() false. If the other connection falls too, wasUp_ is false by then and no second
    // signal follows.
    context(role) = nullptr;
    (role == Role::Sender ? senderReady_ : listenerReady_) = false;
    if (wasUp_) {
        wasUp_ = false;
        qWarning("zarn-okey-server: the bus is down (%s); trying again", why);
        emit upChanged(false);
    }
}

bool RedisBus::publish(const QByteArray& channel, const QByteArray& payload) {
    if (!isUp()) {
        return false;
    }
    const std::array<const char*, 3> argv{"PUBLISH", channel.constData(), payload.constData()};
    const std::array<std::size_t, 3> lengths{7, static_cast<std::size_t>(channel.size()),
                                             static_cast<std::size_t>(payload.size())};
    // True means only that hiredis queued the command. Without a callback, Redis's answer is
    // dropped.
    return redisAsyncCommandArgv(sender_, nullptr, nullptr, 3, const_cast<const char**>(argv.data()),
                                 lengths.data()) == REDIS_OK;
}

bool RedisBus::setExpiring(const QByteArray& key, const QByteArray& value, int milliseconds) {
    if (!isUp()) {
        return false;
    }
    // PX takes the time as decimal text. Value and expiry go in one command, so the key never
    // exists without its expiry.
    const QByteArray ms = QByteArray::number(milliseconds);
    const std::array<const char*, 5> argv{"SET", key.constData(), value.constData(), "PX", ms.constData()};
    const std::array<std::size_t, 5> lengths{3, static_cast<std::size_t>(key.size()),
                                             static_cast<std::size_t>(value.size()), 2,
                                             static_cast<std::size_t>(ms.size())};
    return redisAsyncCommandArgv(sender_, nullptr, nullptr, 5, const_cast<const char**>(argv.data()),
                                 lengths.data()) == REDIS_OK;
}

}  // namespace zarn::server::cluster
