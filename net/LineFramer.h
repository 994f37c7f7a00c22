#pragma once
// Cuts a received byte stream into lines at each line feed.
//
// A line is the text before its line feed with nothing trimmed (a carriage return stays at its
// end). A piece without a line feed is kept until the rest arrives, so a line that TCP splits is
// still one line. A kept piece longer than kMaxLineLength is a protocol error.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::net {

class LineFramer {
public:
    static constexpr std::size_t kMaxLineLength = 64 * 1024;

    /// Adds received bytes. Returns false when the unterminated tail is now over the limit.
    bool append(std::string_view bytes);

    /// The next complete line, valid until the next call of any member. Empty lines are returned
    /// too; skipping them is the caller's business.
    std::optional<std::string_view> nextLine();

    /// The bytes after the last complete line (a line still waiting for its line feed).
    std::string_view tail() const { return std::string_view(buffer_).substr(readPos_); }
    bool hasTail() const { return readPos_ < buffer_.size(); }

    /// Takes the whole unread remainder out of the framer (complete lines and tail alike).
    std::string takeAll();
    void clear();

private:
    std::string buffer_;
    std::size_t readPos_ = 0;  // start of the first unread byte
    std::size_t scanPos_ = 0;  // bytes before this (from readPos_) are known to hold no line feed
};

}  // namespace zarn::net
