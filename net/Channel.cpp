#include "net/Channel.h"

#include <utility>

namespace zarn::net {

Channel::Channel(Transport& transport, Dispatcher& dispatcher, const Clock& clock, ChannelObserver& observer)
    : transport_(transport), dispatcher_(dispatcher), clock_(clock), observer_(observer) {
    transport_.setSink(this);
}

Channel::~Channel() {
    transport_.setSink(nullptr);
}

void Channel::reset() {
    ++generation_;
    state_ = State::Closed;
    // While a line is being handled its text lives in the framer: the running block clears it.
    if (!dispatching_) {
        framer_.clear();
    }
    nestedInbound_.clear();
    queue_.clear();
    replyHandler_ = nullptr;
    replyBuffer_.clear();
}

void Channel::open(const std::string& host, std::uint16_t port) {
    if (shuttingDown_) {
        return;
    }
    if (state_ != State::Closed) {
        transport_.close();
    }
    reset();
    state_ = State::Connecting;
    pendingReplyLetter_ = 0;
    connectStart_ = clock_.nowMs();
    transport_.open(host, port);
}

void Channel::checkConnectTimeout() {
    if (state_ != State::Connecting) {
        return;
    }
    // Unsigned difference: correct across a wrap of the tick count. Exactly the limit still waits.
    const std::uint32_t waited = clock_.nowMs() - connectStart_;
    if (waited > kConnectWaitMs) {
        transport_.close();
        reset();
        observer_.channelConnectTimedOut();
    }
}

bool Channel::hasUnterminatedText() const {
    if (replyHandler_ && !replyBuffer_.empty() && replyBuffer_.back() != '\n') {
        return true;
    }
    return framer_.hasTail();
}

void Channel::requestQuietCheck() {
    if (state_ == State::Open && !shuttingDown_ && hasUnterminatedText()) {
        const std::uint32_t waited = clock_.nowMs() - lastArrival_;
        observer_.channelQuietCheckDue(waited >= kQuietMs ? 0 : kQuietMs - waited);
    }
}

void Channel::checkQuietTail() {
    if (state_ != State::Open || shuttingDown_ || !hasUnterminatedText()) {
        return;
    }
    // A handler is still running (a dialog's event loop, say): look again later.
    if (dispatching_) {
        observer_.channelQuietCheckDue(kQuietMs);
        return;
    }
    if (clock_.nowMs() - lastArrival_ < kQuietMs) {
        requestQuietCheck();  // asks again for the rest of the pause
        return;
    }
    const std::uint64_t generation = generation_;
    if (framer_.hasTail()) {
        // A line begun before a request belongs to the dispatcher, and so does a plain line.
        framer_.append("\n");
        dispatchBlock();
        if (generation != generation_) {
            return;
        }
    }
    if (replyHandler_ && !replyBuffer_.empty()) {
        finishReply(ReplyStatus::Ok, std::exchange(replyBuffer_, std::string()));
        if (generation != generation_) {
            return;
        }
    }
    writeQueued();
    requestQuietCheck();
}

void Channel::close() {
    if (state_ != State::Closed) {
        transport_.close();
    }
    reset();
}

void Channel::shutDown() {
    shuttingDown_ = true;
    close();
}

bool Channel::sendCommand(std::string command) {
    if (shuttingDown_ || state_ != State::Open || command.empty()) {
        return false;
    }
    queue_.push_back(Outgoing{std::move(command), nullptr});
    writeQueued();
    return true;
}

bool Channel::request(std::string command, ReplyHandler handler) {
    if (shuttingDown_ || state_ != State::Open || command.empty() || !handler) {
        return false;
    }
    queue_.push_back(Outgoing{std::move(command), std::move(handler)});
    writeQueued();
    return true;
}

bool Channel::requestDirect(std::string command, ReplyHandler handler) {
    // One reply is read at a time; a second direct request before the first answer is refused.
    if (shuttingDown_ || state_ != State::Open || command.empty() || !handler || replyHandler_) {
        return false;
    }
    replyHandler_ = std::move(handler);
    transport_.write(command);
    return true;
}

void Channel::writeQueued() {
    while (!dispatching_ && state_ == State::Open && !shuttingDown_ && pendingReplyLetter_ == 0 &&
           !replyHandler_ && !queue_.empty()) {
        Outgoing out = std::move(queue_.front());
        queue_.pop_front();
        pendingReplyLetter_ = out.text.front();
        replyHandler_ = std::move(out.handler);
        transport_.write(out.text);
    }
}

void Channel::transportConnected() {
    if (state_ != State::Connecting) {
        return;
    }
    state_ = State::Open;
    observer_.channelConnected();
}

void Channel::transportBytes(std::string_view bytes) {
    if (state_ != State::Open || shuttingDown_ || bytes.empty()) {
        return;
    }
    lastArrival_ = clock_.nowMs();
    if (dispatching_) {
        // A handler is running (perhaps inside a dialog's event loop): keep the bytes in arrival
        // order; the running block picks them up after the current line.
        nestedInbound_.append(bytes);
        if (nestedInbound_.size() > LineFramer::kMaxLineLength + kMaxReplyLength) {
            protocolError("Sunucudan gelen satır çok uzun.");
        }
        return;
    }
    const std::uint64_t generation = generation_;
    if (replyHandler_) {
        feedReply(bytes);
    } else if (!framer_.append(bytes)) {
        protocolError("Sunucudan gelen satır çok uzun.");
        return;
    }
    if (generation != generation_) {
        return;
    }
    dispatchBlock();
    writeQueued();
    if (generation == generation_) {
        requestQuietCheck();
    }
}

void Channel::feedReply(std::string_view bytes) {
    const std::uint64_t generation = generation_;
    // A line already begun before the request belongs to the dispatcher: complete it first.
    if (framer_.hasTail()) {
        const std::size_t feed = bytes.find('\n');
        if (feed == std::string_view::npos) {
            if (!framer_.append(bytes)) {
                protocolError("Sunucudan gelen satır çok uzun.");
            }
            return;
        }
        framer_.append(bytes.substr(0, feed + 1));
        bytes.remove_prefix(feed + 1);
        dispatchBlock();
        if (generation != generation_ || !replyHandler_) {
            return;
        }
    }
    // ReceiveReply takes everything that has arrived, in one piece; a piece that stops inside a
    // line waits for its line feed, so TCP never cuts a reply in two, or for a quiet pause
    // (checkQuietTail), so a server that ends its reply without a line feed is still heard.
    replyBuffer_.append(bytes);
    if (replyBuffer_.empty() || replyBuffer_.back() != '\n') {
        if (replyBuffer_.size() > kMaxReplyLength) {
            protocolError("Sunucudan gelen cevap çok uzun.");
        }
        return;
    }
    finishReply(ReplyStatus::Ok, std::exchange(replyBuffer_, std::string()));
}

void Channel::finishReply(ReplyStatus status, std::string text) {
    ReplyHandler handler = std::move(replyHandler_);
    replyHandler_ = nullptr;
    if (status == ReplyStatus::Ok) {
        pendingReplyLetter_ = 0;
    }
    if (handler) {
        handler(status, text);
    }
}

void Channel::dispatchBlock() {
    if (dispatching_) {
        return;
    }
    dispatching_ = true;
    while (!shuttingDown_) {
        const std::uint64_t generation = generation_;
        const auto line = framer_.nextLine();
        if (!line) {
            break;
        }
        if (line->empty()) {
            continue;
        }
        if (line->front() == pendingReplyLetter_) {
            pendingReplyLetter_ = 0;
        }
        // The line is a view into the framer, which nothing touches until the handler returns.
        const DispatchResult result = dispatcher_.dispatchLine(*line);
        if (generation != generation_ || result == DispatchResult::ConnectionEnded) {
            // The connection ended or was closed (and perhaps reopened) by the handler: the rest
            // of the block is dropped. Bytes of a new connection may have arrived meanwhile.
            framer_.clear();
            if (generation == generation_) {
                nestedInbound_.clear();
            }
        }
        if (!nestedInbound_.empty()) {
            std::string arrived = std::exchange(nestedInbound_, std::string());
            if (!framer_.append(arrived)) {
                dispatching_ = false;
                protocolError("Sunucudan gelen satır çok uzun.");
                return;
            }
        }
        if (state_ != State::Open) {
            break;
        }
    }
    dispatching_ = false;
}

void Channel::protocolError(std::string_view what) {
    if (state_ == State::Closed) {
        return;
    }
    tearDown();
    observer_.channelProtocolError(what);
}

void Channel::transportError(std::string_view /*what*/) {
    if (state_ == State::Closed) {
        return;
    }
    tearDown();
    observer_.channelError();
}

void Channel::transportClosed() {
    if (state_ == State::Connecting) {
        transportError("closed while connecting");
        return;
    }
    if (state_ != State::Open) {
        return;
    }
    const std::uint64_t generation = generation_;
    // What arrived without its final line feed is still a whole message: hand it on.
    if (replyHandler_) {
        if (!replyBuffer_.empty()) {
            std::string text = std::move(replyBuffer_);
            replyBuffer_.clear();
            finishReply(ReplyStatus::Ok, std::move(text));
        }
    } else if (framer_.hasTail() && !dispatching_) {
        framer_.append("\n");
        dispatchBlock();
    }
    if (generation != generation_) {
        return;
    }
    tearDown();
    observer_.channelLost();
}

void Channel::tearDown() {
    transport_.close();
    ReplyHandler handler = std::move(replyHandler_);
    reset();
    if (handler) {
        handler(ReplyStatus::ConnectionGone, std::string());
    }
}

}  // namespace zarn::net
