#pragma once
// The byte stream to the game server, as the connection logic sees it. The real one runs on
// QTcpSocket (net/QtTransport.h); tests script a fake.

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::net {

/// Receives what happens on a transport. Calls arrive on the one UI thread, never re-entrantly
/// from inside Transport::open/close/write.
class TransportSink {
public:
    virtual ~TransportSink() = default;
    virtual void transportConnected() = 0;
    virtual void transportBytes(std::string_view bytes) = 0;
    /// Name lookup, connect, read or write failed. The transport may still be open.
    virtual void transportError(std::string_view what) = 0;
    /// The peer closed the connection, or it broke.
    virtual void transportClosed() = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    void setSink(TransportSink* sink) { sink_ = sink; }

    /// Starts connecting; the result arrives as transportConnected or transportError.
    virtual void open(const std::string& host, std::uint16_t port) = 0;
    /// Closes at once. No event of the closed connection reaches the sink afterwards.
    virtual void close() = 0;
    virtual bool isActive() const = 0;
    /// Queues all the bytes for writing (a short write is completed later by the transport).
    virtual void write(std::string_view bytes) = 0;

protected:
    TransportSink* sink_ = nullptr;
};

/// The millisecond clock; wraps like a 32-bit tick count.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t nowMs() const = 0;
};

}  // namespace zarn::net
