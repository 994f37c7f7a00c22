/*
 * Runs a private redis-server as a child process for tests. start() picks a port, writes the
 * configuration and password files, launches the server and polls it over TCP until it answers; a
 * failure leaves its reason in error_. Port and password live in the object, so a stop() followed
 * by start() gives a server that earlier clients can reach again.
 */
#include "support/TempRedis.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace zarn::testing {

TempRedis::TempRedis() {
    // Two 64-bit numbers in base 36 give only digits and lowercase letters, so the password needs
    // no quoting in redis.conf or in the AUTH line.
    password_ = QByteArray::number(QRandomGenerator::system()->generate64(), 36) +
                QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

TempRedis::~TempRedis() {
    stop();
}

QString TempRedis::url() const {
    return QStringLiteral("redis://127.0.0.1:%1").arg(port_);
}

bool TempRedis::start() {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    // Only the first start picks a port; later ones skip this, so a url() already handed out stays
    // valid.
    if (port_ == 0) {
        QTcpServer probe;  // a free port, given back at once for the server to take
        if (!probe.listen(QHostAddress::LocalHost, 0)) {
            error_ = QStringLiteral("no free port");
            return false;
        }
        port_ = probe.serverPort();
    }
    const QString config = dir_.filePath(QStringLiteral("redis.conf"));
    QFile file(config);
    QFile secret(passwordFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !secret.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = QStringLiteral("cannot write the configuration");
        return false;
    }
    file.write("bind 127.0.0.1\nprotected-mode yes\nport " + QByteArray::number(port_) +
               "\nsave \"\"\nappendonly no\ndaemonize no\nlogfile \"\"\nrequirepass " + password_ + '\n');
    // Closing flushes the buffered text, which must be on disk before the server reads it.
    file.close();
    secret.write(password_ + '\n');
    secret.close();
    process_.setProgram(QStringLiteral("redis-server"));
    process_.setArguments({config});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        error_ = QStringLiteral("redis-server did not start (is it installed?): ") + process_.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        if (probe.waitForConnected(200)) {
            // With requirepass set, PING is refused until AUTH succeeds, so +PONG proves the
            // password works, not just that the port is open.
            probe.write("AUTH " + password_ + "\r\nPING\r\n");
            QByteArray answer;
            while (probe.waitForReadyRead(500)) {
                answer += probe.readAll();
                if (answer.contains("+PONG")) {
                    return true;
                }
            }
        }
        // A server that has exited will never answer, so the rest of the 10 s is not waited out.
        if (process_.state() != QProcess::Running) {
            break;
        }
        QThread::msleep(50);
    }
    error_ = QStringLiteral("redis-server did not answer: ") + QString::fromUtf8(process_.readAll());
    stop();
    return false;
}

void TempRedis::stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // A polite request first, then a forced kill: at most about 7 s in all.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

}  // namespace zarn::testing
