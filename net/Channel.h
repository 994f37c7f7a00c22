#pragma once
// The one connection to the game server: opening and its 10,000 ms wait, line framing, command
// pacing by PendingReplyLetter, replies read right after a request, and the end of a connection.
//
// Nothing here blocks or runs a nested event loop. SendCommand queues; a queued command is written
// once the answer letter of the previous one has been dispatched, after the whole received block.
// Lines are dispatched strictly in arrival order and never re-entrantly: bytes that arrive while a
// line is being handled (say, inside a dialog's event loop) are appended and dispatched after it.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "net/Dispatcher.h"
#include "net/LineFramer.h"
#include "net/Transport.h"

namespace zarn::net {

/// What the owner of the connection is told; the window layer turns these into messages.
class ChannelObserver {
public:
    virtual ~ChannelObserver() = default;
    virtual void channelConnected() {}
    /// Not connected within the wait: closed silently.
    virtual void channelConnectTimedOut() {}
    /// A socket error (lookup, connect, read, write): the connection is closed.
    virtual void channelError() {}
    /// The server closed an open connection, or it broke; queued commands were dropped.
    virtual void channelLost() {}
    /// The server broke the protocol (a line over the limit); the connection was cut. `what` is a
    /// message for the user, UTF-8.
    virtual void channelProtocolError(std::string_view /*what*/) {}
    /// Received text waits for its line feed: call Channel::checkQuietTail after `inMs`.
    virtual void channelQuietCheckDue(std::uint32_t /*inMs*/) {}
};

enum class ReplyStatus {
    Ok,              // everything received up to a line feed, or up to a quiet pause
    ConnectionGone,  // the connection closed first; the text is empty
};
using ReplyHandler = std::function<void(ReplyStatus, const std::string& text)>;

class Channel final : public TransportSink {
public:
    static constexpr std::uint32_t kConnectWaitMs = 10'000;
    static constexpr std::size_t kMaxReplyLength = 1024 * 1024;
    /// A reply or line still without its line feed after this long without more bytes is taken
    /// as complete: some servers end their last line without one. A line that TCP splits arrives
    /// well within it and is still read whole.
    static constexpr std::uint32_t kQuietMs = 200;

    enum class State { Closed, Connecting, Open };

    Channel(Transport& transport, Dispatcher& dispatcher, const Clock& clock, ChannelObserver& observer);
    ~Channel() override;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    /// Opens a new connection; the wait starts now. Clears PendingReplyLetter and the queue.
    void open(const std::string& host, std::uint16_t port);
    /// Called periodically while connecting: gives up after more than kConnectWaitMs.
    void checkConnectTimeout();
    /// Called when a quiet check the observer was asked for is due: text that has waited
    /// kQuietMs for its line feed is handled as complete (a reply, or a dispatched line).
    void checkQuietTail();
    /// Closes at once; queued commands and an awaited reply are dropped without callbacks.
    void close();
    /// ShuttingDown: closes and refuses everything from now on.
    void shutDown();

    /// SendCommand: paced. Returns false when the command cannot go out (not connected, shutting
    /// down); nothing is queued then.
    bool sendCommand(std::string command);
    /// SendCommand followed by ReceiveReply: paced like sendCommand; the reply text goes to
    /// `handler` instead of the dispatcher.
    bool request(std::string command, ReplyHandler handler);
    /// Written at once without recording a letter (the login line), then the reply is read.
    bool requestDirect(std::string command, ReplyHandler handler);

    State state() const { return state_; }
    bool isActive() const { return state_ == State::Open; }
    bool shuttingDown() const { return shuttingDown_; }
    char pendingReplyLetter() const { return pendingReplyLetter_; }
    std::size_t queuedCommands() const { return queue_.size(); }

    // TransportSink
    void transportConnected() override;
    void transportBytes(std::string_view bytes) override;
    void transportError(std::string_view what) override;
    void transportClosed() override;

private:
    struct Outgoing {
        std::string text;
        ReplyHandler handler;  // set for a request
    };

    void dispatchBlock();
    void feedReply(std::string_view bytes);
    void finishReply(ReplyStatus status, std::string text);
    void writeQueued();
    void protocolError(std::string_view what);
    void reset();
    /// The connection is gone: closes the transport, clears everything and tells a pending
    /// request that no reply will come.
    void tearDown();
    bool hasUnterminatedText() const;
    void requestQuietCheck();

    Transport& transport_;
    Dispatcher& dispatcher_;
    const Clock& clock_;
    ChannelObserver& observer_;

    State state_ = State::Closed;
    bool shuttingDown_ = false;
    char pendingReplyLetter_ = 0;  // PendingReplyLetter
    std::uint32_t connectStart_ = 0;
    std::uint32_t lastArrival_ = 0;  // when bytes last arrived, for the quiet interval
    std::uint64_t generation_ = 0;   // bumped by every open/close, so stale work stops

    LineFramer framer_;
    bool dispatching_ = false;
    std::string nestedInbound_;  // bytes received while a line was being handled
    std::deque<Outgoing> queue_;
    ReplyHandler replyHandler_;  // set while a reply is awaited (AsyncReadEnabled false)
    std::string replyBuffer_;
};

}  // namespace zarn::net
