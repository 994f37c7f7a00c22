#pragma once
// SendChatText: what Enter in the chat input does. The private-message warning, the rule that
// refuses a third repeat of the same text, and the chat command. Text is Windows-1254; the boxes
// the user sees take UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

#include "app/Ports.h"
#include "chat/ChatTranscript.h"

namespace zarn::chat {

/// ChatRepeatMemory: the head (first 22 characters) of the last text that differed from its
/// predecessor, and how many times it has been repeated since.
class ChatRepeatMemory {
public:
    static constexpr std::size_t kHeadLength = 22;

    /// Records `text`; true when it may go out (its head has been repeated fewer than two times).
    bool admit(std::string_view text);
    void clear();

    const std::string& head() const { return head_; }
    int count() const { return count_; }

private:
    std::string head_;
    int count_ = 0;
};

/// The question asked when the user answers a private message to the whole table (UTF-8; the
/// sender's name as UTF-8 too).
std::string privateReplyWarningText(std::string_view senderUtf8);

inline constexpr std::string_view kConfirmCaption = "Onaylayınız";
inline constexpr std::string_view kRepeatRefusedText =
    "Genel uyarı; siz oyuncuların daha iyi ve konforlu bir oyun zevki için masalarda iletişim kurallarına "
    "uyunuz.";

/// The chat input box and its warning switch, as SendChatText reads and writes them.
class ChatInputBox {
public:
    virtual ~ChatInputBox() = default;
    virtual std::string inputText() const = 0;  // Edit1, Windows-1254
    virtual void setInputText(std::string_view text) = 0;
    virtual bool privateReplyWarningOn() const = 0;  // CheckBox4
    virtual void focusInput() = 0;
};

/// The box and the connection the text goes out on.
class ChatInputHost : public ChatInputBox {
public:
    virtual bool sendCommand(const std::string& line) = 0;
};

class ChatInput {
public:
    ChatInput(ChatInputHost& host, app::PromptPort& prompts, ChatTranscript& transcript)
        : host_(host), prompts_(prompts), transcript_(transcript) {}

    /// Enter in Edit1. The warning question never blocks: the text goes out (or is refused) when
    /// the user has answered it. Enter while the question is open does nothing.
    void SendChatText();

    const ChatRepeatMemory& repeatMemory() const { return repeat_; }
    /// Joining or creating a table starts the repeat count afresh.
    void clearRepeatMemory() { repeat_.clear(); }

private:
    void sendOrRefuse();

    ChatInputHost& host_;
    app::PromptPort& prompts_;
    ChatTranscript& transcript_;
    ChatRepeatMemory repeat_;
    bool asking_ = false;
};

}  // namespace zarn::chat
