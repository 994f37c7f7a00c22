#pragma once
// KeychainBackend on QtKeychain: the desktop's secret service (or the platform's own keychain).
//
// Without a keychain (a headless session has no secret service on D-Bus) QtKeychain answers with
// an error at once, which counts as Unavailable. A keychain that does not answer within the wait
// (one waiting to be unlocked, say) counts as unavailable for that call; its late answer is dropped.

#include <QObject>
#include <QString>

#include "lobby/SecretStore.h"

namespace zarn::platform {

class QtKeychainBackend final : public QObject, public lobby::KeychainBackend {
    Q_OBJECT
public:
    static constexpr int kDefaultAnswerWaitMs = 8'000;

    /// One secret: `key` under `service`. Pending answers are dropped when this is destroyed.
    QtKeychainBackend(QString service, QString key, int answerWaitMs = kDefaultAnswerWaitMs,
                      QObject* parent = nullptr);

    void read(std::function<void(Result, std::string)> done) override;
    void write(std::string value, std::function<void(Result)> done) override;
    void remove(std::function<void(Result)> done) override;

private:
    QString service_;
    QString key_;
    int answerWaitMs_;
};

}  // namespace zarn::platform
