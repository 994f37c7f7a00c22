/*
 * Puts the client's session on Qt's event loop. The constructor builds the session from the given
 * ports, a transport, a clock and this object itself, which serves as its timers and is then added
 * as its observer. From there control runs both ways: the session starts or stops the two timers
 * through the overrides, and their timeouts call back into it to check the waits.
 */
#include "platform/ClientSession.h"

#include <QLocale>
#include <QTime>

#include "platform/Text1254.h"

namespace zarn::platform {

namespace {

// The locale's long time format without its time zone: hours, minutes and seconds.
QString longTimeFormat() {
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        // A "t" inside single quotes is literal text and stays. "HH:mm:ss t" leaves "HH:mm:ss "
        // here, and trimming drops the blank.
        if (!quoted && c == QLatin1Char('t')) {
            continue;
        }
        out.append(c);
    }
    return out.trimmed();
}

}  // namespace

std::string timeOfDay() {
    return toWire(QLocale::system().toString(QTime::currentTime(), longTimeFormat()));
}

ClientSession::ClientSession(ClientPorts ports, QObject* parent)
    : ClientSession(ports, ownTransport_, ownClock_, parent) {}

ClientSession::ClientSession(ClientPorts ports, net::Transport& transport, const net::Clock& clock,
                             QObject* parent)
    : QObject(parent) {
    app::SessionTimers& timers = *this;
    session_ = std::make_unique<app::Session>(app::SessionPorts{transport, clock, timers, ports.settings,
                                                                ports.prompts, ports.browser, ports.sounds,
                                                                ports.secrets, &timeOfDay});
    session_->addObserver(*this);
    // The connection wait is checked by the clock, not by the timer's own accuracy.
    connectWatch_.setInterval(50);
    connect(&connectWatch_, &QTimer::timeout, this, [this] { session_->checkConnectTimeout(); });
    quietWatch_.setSingleShot(true);
    connect(&quietWatch_, &QTimer::timeout, this, [this] { session_->checkQuietTail(); });
}

ClientSession::~ClientSession() {
    // Taken off first, so nothing shutDown() does is reported to this object as it is destroyed.
    // The members still exist here; session_, declared last, then goes before the timers.
    session_->removeObserver(*this);
    session_->shutDown();
}

void ClientSession::watchConnection(bool on) {
    if (on) {
        connectWatch_.start();
    } else {
        connectWatch_.stop();
    }
}

void ClientSession::checkQuietTailIn(std::uint32_t inMs) {
    // A new call restarts the single-shot timer, so just the latest wait counts.
    quietWatch_.start(static_cast<int>(inMs));
}

void ClientSession::lineRejected(std::string_view line, std::string_view reason) {
    qWarning("rejected line (%s): %s", std::string(reason).c_str(),
             fromWire(line.substr(0, 120)).toUtf8().constData());
}

}  // namespace zarn::platform
