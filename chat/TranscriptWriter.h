#pragma once
// The rich-text view under the transcript, as the transcript writes to it: text runs in a style,
// smiley pictures, separator lines, and "show what was appended". The real one is a QTextDocument
// (chat/TranscriptDocument.h); tests record the calls.

#include <string_view>

namespace zarn::chat {

class TranscriptWriter {
public:
    virtual ~TranscriptWriter() = default;
    /// A text item (Windows-1254) in a text style. `newParagraph` starts a paragraph; otherwise the
    /// item continues the last one (in an empty transcript it starts the first).
    virtual void addText(std::string_view text, int style, bool newParagraph) = 0;
    /// A SmileySet picture (0..33) in the current paragraph.
    virtual void addPicture(int picture) = 0;
    /// A horizontal separator line; whatever comes next starts below it.
    virtual void addBreak() = 0;
    /// Lays out only what was appended since the last call and scrolls to the end.
    virtual void formatTail() = 0;
    /// Removes everything and shows the empty view.
    virtual void clear() = 0;
};

}  // namespace zarn::chat
