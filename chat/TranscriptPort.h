#pragma once
// The chat transcript as the rest of the session writes to it. All text is Windows-1254
// bytes (see net/Cp1254.h: a Turkish literal is written text::wire("...")).

#include <string_view>

namespace zarn::chat {

/// Text styles of the transcript.
enum NoticeStyle : int {
    kNormalText = 0,  // notices, chat bodies
    kHeading = 1,     // bold blue: own chat headers, dash lines, a player leaving
    kSubheading = 2,  // bold navy: private messages to the user
    kKeywords = 3,    // italic maroon: other users' chat headers
    kJump1 = 4,       // links inside chat lines
    kJump2 = 5,       // unused second link style
};

class TranscriptPort {
public:
    virtual ~TranscriptPort() = default;
    /// A chat line without its "s " (or a plain line, shown without a header).
    virtual void AddChatLine(std::string_view text) = 0;
    /// A paragraph of its own in one style; no smileys, no links.
    virtual void AddNotice(std::string_view text, int style) = 0;
    virtual void AddSeparator() = 0;
    virtual void ClearTranscript() = 0;
};

}  // namespace zarn::chat
