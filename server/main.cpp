// zarn-okey-server: the reference game server. Options are in docs/server.md and --help.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSysInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <random>

#include "server/PostgresAccountStore.h"
#include "server/SqliteAccountStore.h"
#include "server/cluster/NodeOptions.h"
#include "server/NetworkServer.h"
#include "server/Passwords.h"
#include "server/web/WebServer.h"

namespace {

// Carries signals into the event loop: onSignal writes to end 1, and a socket notifier in main
// reads from end 0.
int signalPipe[2] = {-1, -1};

// A signal can interrupt any code, so the handler does no more than write(), which is allowed in
// that state; the shutdown itself runs later from the event loop. The byte's value is not looked
// at, only its arrival counts.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

std::optional<std::array<std::uint8_t, 4>> parseAddends(const QString& text) {
    // Exactly eight characters, so that each of the four steps below finds a full pair.
    if (text.size() != 8) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 4> addends{};
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        // Step k takes characters 2k and 2k+1 as one hexadecimal byte: "0a10ff01" gives 10, 16,
        // 255 and 1. Two hex digits cannot exceed 255, so the cast below loses nothing.
        const uint value = text.mid(2 * k, 2).toUInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        addends[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value);
    }
    return addends;
}

// Returns the exit status 2, so main can report a problem and leave in one statement.
int fail(const QString& message) {
    std::fprintf(stderr, "zarn-okey-server: %s\n", qPrintable(message));
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's own event dispatcher costs less per wake-up than GLib's with a thousand sockets.
    qputenv("QT_NO_GLIB", "1");
    // The variable above has to be set before this object is built, because Qt chooses its event
    // dispatcher then.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zarn-okey-server");
    QCoreApplication::setApplicationVersion("1.0");

    QCommandLineParser parser;
    parser.setApplicationDescription("The Zarn Okey game server: accounts, tables, games and bots.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port("port", "TCP port (default 27).", "port", "27");
    const QCommandLineOption listen("listen", "Address to listen on (default 127.0.0.1).", "address",
                                    "127.0.0.1");
    const QCommandLineOption db("db",
                                "SQLite database file (default zarn-okey.db), or a PostgreSQL URI "
                                "postgresql://user@host:port/database (the password from PGPASSFILE, "
                                "PGPASSWORD or ~/.pgpass, never in the URI).",
                                "path|uri", "zarn-okey.db");
    const QCommandLineOption openRegistration("open-registration",
                                              "An unknown name logs in and creates its account.");
    const QCommandLineOption botDelay(
        "bot-delay", "Seconds before bots fill empty seats, or \"off\" (default off).", "seconds", "off");
    const QCommandLineOption botThink(
        "bot-think", "A bot's thinking time per move in milliseconds (default 900).", "ms", "900");
    const QCommandLineOption turnTimeout(
        "turn-timeout", "Seconds a person may take over one turn (default 90).", "seconds", "90");
    const QCommandLineOption firstTurnExtra("first-turn-extra",
                                            "Seconds more for a player's first turn of a hand (default 30).",
                                            "seconds", "30");
    const QCommandLineOption standInAfter(
        "stand-in-after", "Time-outs in a row after which the server plays a person's turns (default 3).",
        "count", "3");
    // No default value here: isSet() below decides between the given seed and a random one.
    const QCommandLineOption seed("seed", "Seed for shuffling and tokens (default: random).", "number");
    const QCommandLineOption adminSocket("admin-socket", "Local socket for admin commands.", "path");
    const QCommandLineOption addends("token-addends",
                                     "The start token addends as eight hex digits (default 1d538bc7).", "hex",
                                     "1d538bc7");
    const QCommandLineOption hashCost("hash-cost",
                                      "Cost of new password hashes: interactive or minimal (tests only).",
                                      "cost", "interactive");
    const QCommandLineOption fullSync("full-sync", "Commit to the database with synchronous=FULL.");
    const QCommandLineOption maxConnections("max-connections", "Most connections at once (default 5000).",
                                            "count", "5000");
    // Without a default on purpose of the logic below, which starts the web site only when the
    // option is present; the value 0 is a real choice.
    const QCommandLineOption webPort("web-port", "Port of the web site (0: a free port; off when absent).",
                                     "port");
    const QCommandLineOption webListen("web-listen", "Address of the web site (default 127.0.0.1).",
                                       "address", "127.0.0.1");
    const QCommandLineOption webNotes(
        "web-notes", "The version notes file (default: share/zarn-okey-server/surum.txt beside the program).",
        "path");
    const QCommandLineOption webBehindProxy(
        "web-behind-proxy",
        "The web site is behind a reverse proxy on this machine: trust its X-Forwarded-For.");
    parser.addOptions({port, listen, db, openRegistration, botDelay, botThink, turnTimeout, firstTurnExtra,
                       standInAfter, seed, adminSocket, addends, hashCost, fullSync, maxConnections});
    parser.addOptions({webPort, webListen, webNotes, webBehindProxy});
    const QCommandLineOption bus("bus",
                                 "Serve as one node of a service of several, over this Redis: "
                                 "redis://host:port. Its password comes from ZARN_BUS_PASSWORD or "
                                 "--bus-password-file, never from here.",
                                 "url");
    const QCommandLineOption busPasswordFile("bus-password-file", "A file holding the bus's password.", "path");
    const QCommandLineOption nodeName("node",
                                      "This node's name in the service, unique: letters, digits, - and _ "
                                      "(default: the host's name and the port).",
                                      "name");
    parser.addOptions({bus, busPasswordFile, nodeName});
    // Handles --help, --version and unknown options itself and ends the program for them, so the
    // code below sees only known options.
    parser.process(app);

    zarn::server::EngineConfig config;
    config.openRegistration = parser.isSet(openRegistration);
    // Shared by the number conversions below; each one sets it anew, so it must be tested before
    // the next conversion.
    bool ok = false;
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535) {
        return fail("--port must be 0 to 65535");
    }
    // With "off" the config keeps its own botFillDelayMs. Otherwise fractions count: 2.5 becomes
    // 2500 ms, and 0 is accepted as a delay.
    if (parser.value(botDelay) != "off") {
        const double seconds = parser.value(botDelay).toDouble(&ok);
        if (!ok || seconds < 0) {
            return fail("--bot-delay must be seconds or off");
        }
        config.botFillDelayMs = static_cast<int>(seconds * 1000);
    }
    config.botMoveDelayMs = parser.value(botThink).toInt(&ok);
    if (!ok || config.botMoveDelayMs < 0) {
        return fail("--bot-think must be milliseconds");
    }
    const double turnSeconds = parser.value(turnTimeout).toDouble(&ok);
    // Unlike the two delays around it, this time may not be 0. Fractions are allowed here too: 0.5
    // becomes 500 ms.
    if (!ok || turnSeconds <= 0) {
        return fail("--turn-timeout must be a positive number of seconds");
    }
    config.turnTimeoutMs = static_cast<int>(turnSeconds * 1000);
    const double extraSeconds = parser.value(firstTurnExtra).toDouble(&ok);
    if (!ok || extraSeconds < 0) {
        return fail("--first-turn-extra must be seconds");
    }
    config.firstTurnExtraMs = static_cast<int>(extraSeconds * 1000);
    config.timeoutsBeforeStandIn = parser.value(standInAfter).toInt(&ok);
    if (!ok || config.timeoutsBeforeStandIn < 1) {
        return fail("--stand-in-after must be a positive number");
    }
    if (parser.isSet(seed)) {
        config.seed = parser.value(seed).toULongLong(&ok);
        if (!ok) {
            return fail("--seed must be a number");
        }
    } else {
        // Each draw gives 32 bits. The first is moved to the upper half and the second fills the
        // lower: draws of 1 and 5 make 4294967296 + 5 = 4294967301.
        config.seed = std::random_device{}() * 0x100000000ULL + std::random_device{}();
    }
    const auto tokenAddends = parseAddends(parser.value(addends));
    if (!tokenAddends) {
        return fail("--token-addends must be eight hex digits");
    }
    config.tokenAddends = *tokenAddends;
    // "interactive" leaves the config's own value in place; any word other than these two is
    // refused rather than ignored.
    if (parser.value(hashCost) == "minimal") {
        config.hashCost = zarn::server::HashCost::Minimal;
    } else if (parser.value(hashCost) != "interactive") {
        return fail("--hash-cost must be interactive or minimal");
    }
    const int connectionLimit = parser.value(maxConnections).toInt(&ok);
    if (!ok || connectionLimit < 1) {
        return fail("--max-connections must be a positive number");
    }
    // Takes only a literal address. Names are not looked up, so "localhost" gives a null address
    // and is refused.
    const QHostAddress address(parser.value(listen));
    if (address.isNull()) {
        return fail("--listen must be an IP address");
    }
    // libsodium has to be initialised before its functions are used, so this comes before the
    // account store, the server and the web site are made.
    if (!zarn::server::initPasswords()) {
        return fail("libsodium cannot be initialised");
    }

    std::string error;
    const std::string dbTarget = parser.value(db).toStdString();
    // Both branches are turned into a pointer to the base class, since the conditional needs one
    // type. --full-sync reaches only the SQLite store. Declared before the server and the web
    // site, the store is destroyed after both.
    const std::unique_ptr<zarn::server::AccountStore> accounts =
        zarn::server::PostgresAccountStore::isUri(dbTarget)
            ? std::unique_ptr<zarn::server::AccountStore>(
                  zarn::server::PostgresAccountStore::open(dbTarget, &error))
            : std::unique_ptr<zarn::server::AccountStore>(
                  zarn::server::SqliteAccountStore::open(dbTarget, parser.isSet(fullSync), &error));
    if (!accounts) {
        return fail("cannot open the database: " + QString::fromStdString(error));
    }

    zarn::server::NetworkServer server(config, *accounts, connectionLimit);
    // The port was checked against 65535 above, so the cast keeps its value. With port 0 the
    // system picks a free one, which is why the code below asks server.port() instead of using
    // portNumber.
    if (!server.listen(address, static_cast<quint16>(portNumber))) {
        return fail("cannot listen on " + address.toString() + ':' + QString::number(portNumber) + ": " +
                    server.errorString());
    }
    if (parser.isSet(bus)) {
        zarn::server::cluster::NodeSettings node;
        QString busError;
        const std::optional<zarn::server::cluster::RedisBus::Settings> busSettings =
            zarn::server::cluster::busSettings(parser.value(bus), parser.value(busPasswordFile), &busError);
        if (!busSettings) {
            return fail(busError);
        }
        node.bus = *busSettings;
        // This has to come after listen, because the default name contains the real port: host
        // "alpha" on port 27 becomes "alpha-27". The default is checked like a given name, so a
        // host name with a dot needs --node.
        const QString name = parser.isSet(nodeName)
                                 ? parser.value(nodeName)
                                 : QSysInfo::machineHostName() + '-' + QString::number(server.port());
        if (!zarn::server::cluster::isValidNodeName(name.toStdString())) {
            return fail("--node must be 1 to 32 letters, digits, - or _");
        }
        node.name = name.toStdString();
        server.joinCluster(node);
        std::printf("zarn-okey-server node %s on the bus at %s:%d\n", node.name.c_str(),
                    qPrintable(node.bus.host), node.bus.port);
    }
    std::printf("zarn-okey-server listening on %s:%u\n", qPrintable(address.toString()), server.port());
    // Output to a pipe or file is buffered in blocks; the flush lets a program that waits for this
    // line see it at once.
    std::fflush(stdout);

    // The web site: the same process, the same account store and engine.
    std::unique_ptr<zarn::server::web::WebServer> web;
    if (parser.isSet(webPort)) {
        const uint webPortNumber = parser.value(webPort).toUInt(&ok);
        const QHostAddress webAddress(parser.value(webListen));
        if (!ok || webPortNumber > 65535) {
            return fail("--web-port must be 0 to 65535");
        }
        if (webAddress.isNull()) {
            return fail("--web-listen must be an IP address");
        }
        zarn::server::web::WebConfig webConfig;
        // The default path starts from the program's own directory, so it does not depend on the
        // directory the server was started in.
        webConfig.notesPath = parser.isSet(webNotes) ? parser.value(webNotes)
                                                     : QCoreApplication::applicationDirPath() +
                                                           "/../share/zarn-okey-server/surum.txt";
        // Taken from the engine's config, so --hash-cost applies to both.
        webConfig.hashCost = config.hashCost;
        webConfig.behindProxy = parser.isSet(webBehindProxy);
        // Uses the server's engine and the shared accounts. As web is declared after both, it is
        // destroyed before them.
        web = std::make_unique<zarn::server::web::WebServer>(webConfig, *accounts, server.engine());
        if (!web->listen(webAddress, static_cast<quint16>(webPortNumber))) {
            return fail("cannot listen on " + webAddress.toString() + ':' + QString::number(webPortNumber) +
                        " for the web site: " + web->errorString());
        }
        std::printf("zarn-okey-server web on %s:%u\n", qPrintable(webAddress.toString()), web->port());
        std::fflush(stdout);
    }

    // SIGINT and SIGTERM end the server cleanly: "z 3" to everyone, then exit.
    bool stopping = false;
    // Reached from a signal and from the admin command "shutdown"; the flag makes a repeated
    // request do nothing. The loop keeps running until shutdown calls back, and quit() then lets
    // app.exec() return.
    const auto stop = [&] {
        if (!stopping) {
            stopping = true;
            server.shutdown([] { QCoreApplication::quit(); });
        }
    };
    // The handlers are installed only once the pipe and its notifier exist, so onSignal has a
    // valid descriptor to write to. If the pipe cannot be made, both signals keep their default
    // action and end the process at once.
    if (::pipe(signalPipe) == 0) {
        QSocketNotifier* signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(signalNotifier, &QSocketNotifier::activated, &app, [&] {
            char byte;
            // Takes one byte per activation. Should two signals have arrived, the pipe stays
            // readable and the notifier fires again.
            [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
            stop();
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    // Writing to a connection that the other side has closed would otherwise end the whole
    // process; ignored, the write just fails with an error.
    std::signal(SIGPIPE, SIG_IGN);

    // Shared by the terminal and the local socket. "shutdown" is handled here because it needs
    // stop; other commands go to the server. A blank line gives an empty reply, which the terminal
    // skips and the socket answers with an empty line.
    const auto runAdmin = [&](const QString& line) -> QString {
        const QString command = line.trimmed();
        if (command == "shutdown") {
            stop();
            return "shutting down";
        }
        return command.isEmpty() ? QString() : server.admin(command);
    };

    // Admin commands from a terminal on standard input.
    if (::isatty(STDIN_FILENO) != 0) {
        QSocketNotifier* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(input, &QSocketNotifier::activated, &app, [&, input] {
            char buffer[512];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
            // At its end the input stays readable, so the notifier would fire without pause if
            // left enabled. The server itself goes on running.
            if (got <= 0) {
                input->setEnabled(false);
                return;
            }
            // Splitting "shutdown\n" gives "shutdown" and an empty piece; runAdmin turns the
            // latter into no reply.
            for (const QString& line : QString::fromUtf8(buffer, static_cast<int>(got)).split('\n')) {
                const QString reply = runAdmin(line);
                if (!reply.isEmpty()) {
                    std::printf("%s\n", qPrintable(reply));
                    std::fflush(stdout);
                }
            }
        });
    }

    // Admin commands over a local socket, one reply line (or block) per command.
    if (parser.isSet(adminSocket)) {
        QLocalServer* local = new QLocalServer(&app);
        // Limits the socket to the user who runs the server. It takes effect when the socket is
        // created, so it must be set before listen.
        local->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket file left by a run that ended abruptly would make listen fail with the address
        // in use.
        QLocalServer::removeServer(parser.value(adminSocket));
        if (!local->listen(parser.value(adminSocket))) {
            return fail("cannot open the admin socket: " + local->errorString());
        }
        QObject::connect(local, &QLocalServer::newConnection, &app, [&, local] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QLocalSocket* client = local->nextPendingConnection()) {
                QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
                QObject::connect(client, &QLocalSocket::readyRead, client, [&, client] {
                    // A readyRead may bring half a line or several. Half a line stays buffered
                    // until its end arrives, and complete ones are answered in order.
                    while (client->canReadLine()) {
                        const QString line = QString::fromUtf8(client->readLine(4096));
                        client->write((runAdmin(line) + '\n').toUtf8());
                    }
                });
            }
        });
    }

    // Runs until quit() is called from the shutdown callback, which makes the exit status 0. The
    // lambdas above refer to main's local variables, which live on while this call runs.
    return app.exec();
}
