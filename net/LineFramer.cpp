#include "net/LineFramer.h"

#include <cstring>

namespace zarn::net {

bool LineFramer::append(std::string_view bytes) {
    // Drop what has been read before growing, so the buffer holds at most one block plus a tail.
    if (readPos_ > 0) {
        buffer_.erase(0, readPos_);
        scanPos_ -= readPos_;
        readPos_ = 0;
    }
    buffer_.append(bytes);
    // Only the unterminated tail can exceed the limit: complete lines are bounded when read.
    const void* lastFeed = nullptr;
    for (std::size_t i = buffer_.size(); i > scanPos_; --i) {
        if (buffer_[i - 1] == '\n') {
            lastFeed = &buffer_[i - 1];
            break;
        }
    }
    const std::size_t tailStart =
        lastFeed ? static_cast<std::size_t>(static_cast<const char*>(lastFeed) - buffer_.data()) + 1 : 0;
    return buffer_.size() - tailStart <= kMaxLineLength;
}

std::optional<std::string_view> LineFramer::nextLine() {
    if (readPos_ >= buffer_.size()) {
        return std::nullopt;
    }
    const std::size_t from = readPos_ > scanPos_ ? readPos_ : scanPos_;
    const void* hit = std::memchr(buffer_.data() + from, '\n', buffer_.size() - from);
    if (hit == nullptr) {
        scanPos_ = buffer_.size();
        return std::nullopt;
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data());
    std::string_view line(buffer_.data() + readPos_, end - readPos_);
    readPos_ = end + 1;
    scanPos_ = readPos_;
    return line;
}

std::string LineFramer::takeAll() {
    std::string rest = buffer_.substr(readPos_);
    clear();
    return rest;
}

void LineFramer::clear() {
    buffer_.clear();
    readPos_ = 0;
    scanPos_ = 0;
}

}  // namespace zarn::net
