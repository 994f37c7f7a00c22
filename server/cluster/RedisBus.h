#pragma once
// The nodes' message bus: Redis, through hiredis's asynchronous client on the Qt event loop. Two
// connections: one sends (PUBLISH, SET with an expiry), one listens (SUBSCRIBE). Either breaking,
// or Redis refusing the password, takes the bus down; it connects again by itself every half
// second, subscribes again, and says when it is up. What is sent while it is down is dropped: the
// cluster layer treats a down bus as a cut-off node.
//
// The password comes from the caller (a file or the environment, never the command line) and is
// never logged.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

struct redisAsyncContext;
struct redisReply;

namespace zarn::server::cluster {

class RedisBus final : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString host = QStringLiteral("127.0.0.1");
        int port = 6379;
        QByteArray password;  // empty: no AUTH
    };
    /// Listens on `channels` once connected.
    RedisBus(Settings settings, QList<QByteArray> channels, QObject* parent = nullptr);
    ~RedisBus() override;
    RedisBus(const RedisBus&) = delete;
    RedisBus& operator=(const RedisBus&) = delete;

    /// Starts connecting; from now on the bus keeps itself connected.
    void start();
    /// Both connections are open, authenticated, and the subscriptions confirmed.
    bool isUp() const { return senderReady_ && listenerReady_; }

    /// False (and nothing sent) while the bus is down.
    bool publish(const QByteArray& channel, const QByteArray& payload);
    bool setExpiring(const QByteArray& key, const QByteArray& value, int milliseconds);

signals:
    void message(const QByteArray& channel, const QByteArray& payload);
    /// The bus came up or went down.
    void upChanged(bool up);

private:
    class Events;
    enum class Role { Sender, Listener };

    void connectRole(Role role);
    void lost(Role role, const char* why);
    void ready(Role role);
    redisAsyncContext*& context(Role role) { return role == Role::Sender ? sender_ : listener_; }

    static void onConnect(const redisAsyncContext* context, int status);
    static void onDisconnect(const redisAsyncContext* context, int status);
    static void onAuth(redisAsyncContext* context, void* reply, void* privdata);
    static void onSubscribed(redisAsyncContext* context, void* reply, void* privdata);

    Settings settings_;
    QList<QByteArray> channels_;
    redisAsyncContext* sender_ = nullptr;
    redisAsyncContext* listener_ = nullptr;
    bool senderReady_ = false;
    bool listenerReady_ = false;
    int subscribed_ = 0;
    bool wasUp_ = false;
    QTimer retry_;
};

}  // namespace zarn::server::cluster
