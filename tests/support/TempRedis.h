#pragma once
// A throw-away Redis for tests: Debian's redis-server on 127.0.0.1 and a free port, nothing saved
// to disk, and a random password that is written only to its configuration file and to a password
// file for the nodes (never on a command line). It can be stopped and started again on the same
// port, to play a bus that goes away and comes back. The destructor stops it.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zarn::testing {

class TempRedis {
public:
    TempRedis();
    ~TempRedis();
    TempRedis(const TempRedis&) = delete;
    TempRedis& operator=(const TempRedis&) = delete;

    /// Starts the server and waits (up to 10 s) until it answers; false with error() set otherwise.
    bool start();
    /// Stops the server and waits until it is gone.
    void stop();
    bool running() const { return process_.state() == QProcess::Running; }
    const QString& error() const { return error_; }

    int port() const { return port_; }
    /// redis://127.0.0.1:PORT
    QString url() const;
    /// A file whose one line is the password.
    QString passwordFile() const { return dir_.filePath(QStringLiteral("bus-password")); }
    const QByteArray& password() const { return password_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray password_;
    QString error_;
    int port_ = 0;
};

}  // namespace zarn::testing
