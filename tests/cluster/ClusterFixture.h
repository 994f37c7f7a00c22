#pragma once
// A service of several nodes for tests: a throw-away PostgreSQL and Redis on loopback, and server
// processes joined to them as nodes, with raw line clients that log in and talk the wire protocol.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

#include <csignal>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TempPostgres.h"
#include "support/TempRedis.h"
#include "support/Wait.h"

#ifndef ZARN_SERVER_PROGRAM
#error "ZARN_SERVER_PROGRAM must name the server executable"
#endif

namespace zarn::testing {

/// One server process: a node of the service, or a server alone.
class NodeProcess {
public:
    ~NodeProcess() { stop(); }

    bool start(const QStringList& arguments, const QProcessEnvironment& environment, QString* error) {
        process_.setProgram(QStringLiteral(ZARN_SERVER_PROGRAM));
        process_.setArguments(QStringList{"--listen", "127.0.0.1", "--port", "0", "--open-registration",
                                          "--hash-cost", "minimal"} +
                              arguments);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        if (!process_.waitForStarted(10000)) {
            *error = "the server did not start: " + process_.errorString();
            return false;
        }
        static const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        const bool reported = waitUntil(
            [&] {
                output_ += QString::fromUtf8(process_.readAll());
                if (const QRegularExpressionMatch m = listening.match(output_); m.hasMatch()) {
                    port = m.captured(1).toInt();
                    return true;
                }
                return process_.state() == QProcess::NotRunning;
            },
            15000);
        if (!reported || port == 0) {
            *error = "the server did not report its port: " + output();
            return false;
        }
        return true;
    }
    /// Killed at once, as a crashed machine would be: nothing is closed in good order.
    void kill() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                kill();
            }
        }
    }
    bool running() const { return process_.state() == QProcess::Running; }
    /// Everything the process printed so far.
    QString output() {
        output_ += QString::fromUtf8(process_.readAll());
        return output_;
    }
    int exitCode() const { return process_.exitCode(); }
    int port = 0;

private:
    QProcess process_;
    QString output_;
};

/// A raw client: it writes command lines and keeps every line it receives, in order.
class LineClient {
public:
    explicit LineClient(std::string label = {}) : label_(std::move(label)) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
            buffer_ += socket_.readAll();
            qsizetype newline = 0;
            while ((newline = buffer_.indexOf('\n')) >= 0) {
                lines.push_back(buffer_.left(newline).toStdString());
                buffer_.remove(0, newline + 1);
                if (onLine) {
                    onLine(lines.back());
                }
            }
        });
        QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { closed = true; });
    }

    bool connectTo(int port) {
        socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        return socket_.waitForConnected(5000);
    }
    void send(const std::string& line) {
        socket_.write(QByteArray::fromStdString(line + '\n'));
        socket_.flush();
    }
    /// Sends `line` and waits for the next line to arrive; nothing when none comes in time.
    std::optional<std::string> ask(const std::string& line, int timeoutMs = 5000) {
        const std::size_t before = lines.size();
        send(line);
        if (!waitUntil([&] { return lines.size() > before; }, timeoutMs)) {
            return std::nullopt;
        }
        return lines[before];
    }
    /// Waits for a line from `from` on that `matches`; its index, or nothing.
    std::optional<std::size_t> waitFor(const std::function<bool(const std::string&)>& matches, int timeoutMs,
                                       std::size_t from = 0) {
        std::optional<std::size_t> found;
        waitUntil(
            [&] {
                for (std::size_t k = from; k < lines.size(); ++k) {
                    if (matches(lines[k])) {
                        found = k;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    std::optional<std::size_t> waitForLine(const std::string& exact, int timeoutMs = 5000, std::size_t from = 0) {
        return waitFor([&](const std::string& l) { return l == exact; }, timeoutMs, from);
    }
    std::optional<std::size_t> waitForPrefix(const std::string& prefix, int timeoutMs = 5000, std::size_t from = 0) {
        return waitFor([&](const std::string& l) { return l.rfind(prefix, 0) == 0; }, timeoutMs, from);
    }
    bool waitClosed(int timeoutMs) {
        return waitUntil([&] { return closed; }, timeoutMs);
    }

    static std::string digest(const std::string& password) {
        return QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha256)
            .toHex()
            .toStdString();
    }
    /// "a name digest"; the answer ("ok token" or "0"), or nothing.
    std::optional<std::string> login(const std::string& name, const std::string& password = "gizli") {
        const std::optional<std::string> answer = ask("a " + name + ' ' + digest(password));
        if (answer && answer->rfind("ok ", 0) == 0) {
            token_ = answer->substr(3);
        }
        return answer;
    }
    /// "o character token": sits down with the start token moved on by the default addends.
    void sitDown(int character = 21) {
        static const unsigned addends[4] = {0x1d, 0x53, 0x8b, 0xc7};
        std::string next;
        for (int k = 0; k < 4; ++k) {
            const unsigned byte = (std::stoul(token_.substr(static_cast<std::size_t>(2 * k), 2), nullptr, 16) +
                                   addends[k]) &
                                  0xFF;
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            next += hex;
        }
        token_ = next;
        send("o " + std::to_string(character) + ' ' + next);
    }
    const std::string& label() const { return label_; }

    std::vector<std::string> lines;
    bool closed = false;
    /// Called with each line as it arrives.
    std::function<void(const std::string&)> onLine;

private:
    std::string label_;
    QTcpSocket socket_;
    QByteArray buffer_;
    std::string token_;
};

/// PostgreSQL, Redis and a number of nodes, all on loopback and all stopped with the fixture.
class Service {
public:
    /// `nodeArguments`: more options for every node (the turn clock, bots).
    bool start(int nodes, const QStringList& nodeArguments, QString* error) {
        if (!postgres.start() || !postgres.createDatabase("zarn")) {
            *error = "PostgreSQL: " + QString::fromStdString(postgres.error());
            return false;
        }
        if (!redis.start()) {
            *error = "Redis: " + redis.error();
            return false;
        }
        arguments_ = nodeArguments;
        for (int k = 0; k < nodes; ++k) {
            if (!startNode(k, error)) {
                return false;
            }
        }
        return true;
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSFILE"), QString::fromStdString(postgres.passwordFile()));
        environment.remove(QStringLiteral("ZARN_BUS_PASSWORD"));
        return environment;
    }
    QStringList nodeArguments(int k) const {
        return QStringList{"--db", QString::fromStdString(postgres.uri("zarn")), "--bus", redis.url(),
                           "--bus-password-file", redis.passwordFile(), "--node",
                           QStringLiteral("n%1").arg(k + 1), "--seed", QString::number(100 + k)} +
               arguments_;
    }
    bool startNode(int k, QString* error) {
        while (static_cast<int>(nodes.size()) <= k) {
            nodes.push_back(std::make_unique<NodeProcess>());
        }
        nodes[static_cast<std::size_t>(k)] = std::make_unique<NodeProcess>();
        return nodes[static_cast<std::size_t>(k)]->start(nodeArguments(k), environment(), error);
    }
    int port(int k) const { return nodes[static_cast<std::size_t>(k)]->port; }

    /// A client logged in on node `k`; logins open once the node has heard the others, so it tries
    /// again for a while.
    std::unique_ptr<LineClient> loggedIn(int k, const std::string& name, int timeoutMs = 10000) {
        std::unique_ptr<LineClient> client;
        waitUntil(
            [&] {
                auto attempt = std::make_unique<LineClient>(name);
                if (!attempt->connectTo(port(k))) {
                    return false;
                }
                const std::optional<std::string> answer = attempt->login(name);
                if (answer && answer->rfind("ok ", 0) == 0) {
                    client = std::move(attempt);
                    return true;
                }
                QTest::qWait(100);
                return false;
            },
            timeoutMs);
        return client;
    }

    TempPostgres postgres;
    TempRedis redis;
    std::vector<std::unique_ptr<NodeProcess>> nodes;

private:
    QStringList arguments_;
};

}  // namespace zarn::testing
