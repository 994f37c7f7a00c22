#pragma once
// The ChatTranscript: chat lines, notices and separators written into the rich-text view, and
// LastPrivateSender, the last user who sent the user a private message. Text is Windows-1254.

#include <functional>
#include <string>
#include <string_view>

#include "chat/TranscriptPort.h"
#include "chat/TranscriptWriter.h"

namespace zarn::chat {

class ChatTranscript final : public TranscriptPort {
public:
    /// `ownName` gives the login name at the time of each line; `timeOfDay` the header's time
    /// (the locale's long time format, hours to seconds), both Windows-1254.
    ChatTranscript(TranscriptWriter& view, std::function<std::string()> ownName,
                   std::function<std::string()> timeOfDay);

    // TranscriptPort
    void AddChatLine(std::string_view text) override;
    void AddNotice(std::string_view text, int style) override;
    void AddSeparator() override;
    void ClearTranscript() override;

    /// One run of text in one style, smiley codes turned into pictures, in the current paragraph.
    void AddSmileyText(std::string_view text, int style);

    const std::string& LastPrivateSender() const { return lastPrivateSender_; }
    void clearLastPrivateSender() { lastPrivateSender_.clear(); }

private:
    TranscriptWriter& view_;
    std::function<std::string()> ownName_;
    std::function<std::string()> timeOfDay_;
    std::string lastPrivateSender_;
};

}  // namespace zarn::chat
