/*
 * Writes laid-out chat lines into the view and remembers who last wrote privately. AddChatLine
 * asks for the own name anew on each line, leaves the parsing to layoutChatLine, then writes
 * header and body in order and calls formatTail once at the end.
 */
#include "chat/ChatTranscript.h"

#include "chat/ChatLineLayout.h"

namespace zarn::chat {

namespace {

void write(TranscriptWriter& view, const std::vector<TranscriptItem>& items) {
    for (const TranscriptItem& item : items) {
        if (item.kind == TranscriptItem::Kind::Picture) {
            view.addPicture(item.picture);
        } else {
            // The false keeps the run in the current paragraph, so a body follows on from its
            // header.
            view.addText(item.text, item.style, false);
        }
    }
}

}  // namespace

ChatTranscript::ChatTranscript(TranscriptWriter& view, std::function<std::string()> ownName,
                               std::function<std::string()> timeOfDay)
    : view_(view), ownName_(std::move(ownName)), timeOfDay_(std::move(timeOfDay)) {}

void ChatTranscript::AddChatLine(std::string_view text) {
    const ChatLineLayout layout = layoutChatLine(text, ownName_ ? ownName_() : std::string());
    if (layout.hasHeader) {
        // The header is plain text: the colons of the time never become pictures.
        const std::string time = timeOfDay_ ? timeOfDay_() : std::string();
        view_.addText(time + " " + layout.senderTag, layout.headerStyle, true);
    }
    // An unset value leaves the last sender alone; a set but empty one, from a message to oneself,
    // erases it.
    if (layout.privateSender) {
        lastPrivateSender_ = *layout.privateSender;
    }
    write(view_, layout.body);
    view_.formatTail();
}

void ChatTranscript::AddSmileyText(std::string_view text, int style) {
    write(view_, smileyItems(text, style));
}

void ChatTranscript::AddNotice(std::string_view text, int style) {
    view_.addText(text, style, true);
    view_.formatTail();
}

void ChatTranscript::AddSeparator() {
    view_.addBreak();
    view_.formatTail();
}

// Empties the view only; the last private sender is kept.
void ChatTranscript::ClearTranscript() {
    view_.clear();
}

}  // namespace zarn::chat
