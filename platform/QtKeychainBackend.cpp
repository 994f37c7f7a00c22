/*
 * Reads, writes and deletes one secret through asynchronous QtKeychain jobs. Each operation makes
 * a job for the same service and key and hands it to startJob(), which races it against a timer
 * and turns its outcome into a Result. The caller gets that through its callback, not as a return
 * value, and gets Unavailable if the timer wins.
 */
#include "platform/QtKeychainBackend.h"

#include <qt6keychain/keychain.h>
#include <QTimer>

#include <memory>
#include <utility>

namespace zarn::platform {

namespace {

// Runs `answer` once: with the job's result, or with Unavailable when the wait runs out first.
// Both the job and the timer are children of `owner`, so nothing answers after it is gone.
template <typename Job>
void startJob(QObject* owner, Job* job, int waitMs,
              std::function<void(lobby::KeychainBackend::Result, Job*)> answer) {
    // On the heap because both lambdas share it after this function has returned: whichever sets
    // it first gives the answer.
    auto answered = std::make_shared<bool>(false);
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, [answered, answer, timer] {
        timer->deleteLater();
        if (!std::exchange(*answered, true)) {
            answer(lobby::KeychainBackend::Result::Unavailable, nullptr);
        }
    });
    QObject::connect(job, &QKeychain::Job::finished, owner, [answered, answer, timer, job](QKeychain::Job*) {
        timer->stop();
        timer->deleteLater();
        if (std::exchange(*answered, true)) {
            return;
        }
        switch (job->error()) {
            case QKeychain::NoError:
                answer(lobby::KeychainBackend::Result::Ok, job);
                return;
            // A missing entry is an answer from a working keychain, so it is kept apart from
            // Unavailable.
            case QKeychain::EntryNotFound:
                answer(lobby::KeychainBackend::Result::NotFound, job);
                return;
            default:
                // No keychain, access refused, or it failed: the file takes over.
                answer(lobby::KeychainBackend::Result::Unavailable, job);
                return;
        }
    });
    // The job deletes itself after finishing, so an answer must copy what it needs from the job
    // before it returns.
    job->setAutoDelete(true);
    timer->start(waitMs);
    // Started last, once the finished signal is connected and the wait is running.
    job->start();
}

}  // namespace

QtKeychainBackend::QtKeychainBackend(QString service, QString key, int answerWaitMs, QObject* parent)
    : QObject(parent), service_(std::move(service)), key_(std::move(key)), answerWaitMs_(answerWaitMs) {}

void QtKeychainBackend::read(std::function<void(Result, std::string)> done) {
    auto* job = new QKeychain::ReadPasswordJob(service_, this);
    job->setKey(key_);
    startJob<QKeychain::ReadPasswordJob>(
        this, job, answerWaitMs_, [done = std::move(done)](Result result, QKeychain::ReadPasswordJob* j) {
            std::string value;
            // The job pointer is null when the wait ran out. Without Ok the value stays empty, so
            // the caller must look at the result to tell that from a stored empty text.
            if (result == Result::Ok && j != nullptr) {
                value = j->textData().toStdString();
            }
            done(result, std::move(value));
        });
}

void QtKeychainBackend::write(std::string value, std::function<void(Result)> done) {
    auto* job = new QKeychain::WritePasswordJob(service_, this);
    job->setKey(key_);
    job->setTextData(QString::fromStdString(value));
    startJob<QKeychain::WritePasswordJob>(
        this, job, answerWaitMs_,
        [done = std::move(done)](Result result, QKeychain::WritePasswordJob*) { done(result); });
}

void QtKeychainBackend::remove(std::function<void(Result)> done) {
    auto* job = new QKeychain::DeletePasswordJob(service_, this);
    job->setKey(key_);
    startJob<QKeychain::DeletePasswordJob>(
        this, job, answerWaitMs_,
        [done = std::move(done)](Result result, QKeychain::DeletePasswordJob*) { done(result); });
}

}  // namespace zarn::platform
