/*
 * Ties one channel to Qt: the channel's callbacks start or stop two timers and come out as
 * signals. open() starts the repeating connection watch, which ends when the channel connects,
 * fails, times out or is found in another state. wasOpen_ is set on connecting and cleared by
 * open(), an error or a loss, so that an error can tell whether a connection had been up.
 */
#include "app/ClientSession.h"

#include "app/Messages.h"

namespace zarn::app {

ClientSession::ClientSession(net::MessageHandler& handler, QObject* parent)
    : ClientSession(handler, ownTransport_, ownClock_, parent) {}

ClientSession::ClientSession(net::MessageHandler& handler, net::Transport& transport, const net::Clock& clock,
                             QObject* parent)
    : QObject(parent), dispatcher_(handler) {
    // The base class is private, so the conversion has to happen here; make_unique could not do
    // it.
    net::ChannelObserver& observer = *this;
    channel_ = std::make_unique<net::Channel>(transport, dispatcher_, clock, observer);
    // The connection wait is checked by the clock, not by the timer's own accuracy.
    connectWatch_.setInterval(50);
    connect(&connectWatch_, &QTimer::timeout, this, [this] {
        channel_->checkConnectTimeout();
        if (channel_->state() != net::Channel::State::Connecting) {
            connectWatch_.stop();
        }
    });
    quietWatch_.setSingleShot(true);
    connect(&quietWatch_, &QTimer::timeout, this, [this] { channel_->checkQuietTail(); });
}

ClientSession::~ClientSession() {
    channel_->shutDown();
}

void ClientSession::open(const std::string& host, std::uint16_t port) {
    wasOpen_ = false;
    channel_->open(host, port);
    // If the channel settled the attempt during open(), the first tick finds a state other than
    // Connecting and stops the timer.
    connectWatch_.start();
}

void ClientSession::channelConnected() {
    connectWatch_.stop();
    wasOpen_ = true;
    emit connected();
}

void ClientSession::channelConnectTimedOut() {
    connectWatch_.stop();
    emit connectTimedOut();
}

void ClientSession::channelError() {
    connectWatch_.stop();
    // The flag is already cleared when the slots run, so one of them may call open() again.
    emit connectionError(std::exchange(wasOpen_, false));
}

void ClientSession::channelQuietCheckDue(std::uint32_t inMs) {
    // The channel decides by its clock whether the pause was long enough; it asks again if not.
    quietWatch_.start(static_cast<int>(inMs));
}

void ClientSession::channelLost() {
    wasOpen_ = false;
    emit connectionLost(QString::fromUtf8(messages::kConnectionLost.data(),
                                          static_cast<qsizetype>(messages::kConnectionLost.size())));
}

void ClientSession::channelProtocolError(std::string_view what) {
    wasOpen_ = false;
    emit connectionLost(QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size())));
}

}  // namespace zarn::app
