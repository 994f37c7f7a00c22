/*
 * Sends what the chat box holds, unless it looks like a misdirected reply or a repeat.
 * SendChatText goes straight to sendOrRefuse, or first asks about a recent private message and
 * carries on from the answer's callback. sendOrRefuse puts the text through ChatRepeatMemory and
 * empties the box whether or not the text went out.
 */
#include "chat/ChatInput.h"

#include "net/Cp1254.h"
#include "net/Protocol.h"

namespace zarn::chat {

// Sending "selam" three times gives the counts 0, 1 and 2, so the third is refused, as is each
// further one until a text with another head resets the count. Texts that agree in their first 22
// bytes count as the same.
bool ChatRepeatMemory::admit(std::string_view text) {
    const std::string_view head = text.substr(0, kHeadLength);
    if (head == head_) {
        ++count_;
    } else {
        head_ = head;
        count_ = 0;
    }
    return count_ < 2;
}

void ChatRepeatMemory::clear() {
    head_.clear();
    count_ = 0;
}

std::string privateReplyWarningText(std::string_view senderUtf8) {
    const std::string s(senderUtf8);
    return std::string("\"") + s +
           "\" kullanıcısından özel mesaj almıştınız fakat masaya yazmak üzeresiniz.\n\n"
           "Bir sonraki sefere bir kullanıcıya özel mesaj atmak için kullanıcının üzerine sağ tıklayıp özel "
           "mesaj "
           "seçeneğini seçebilirsiniz ya da mesaj yazmadan önce kullanıcının ismi iki nokta üst üste "
           "(örneğin \"" +
           s +
           ": selam\") kullanarak özel yazışabilirsiniz.\n\n"
           "Şimdi bu mesaj masaya değil de en son size mesaj gönderen \"" +
           s + "\" kullanıcısına atılsın mı?\n";
}

void ChatInput::SendChatText() {
    if (asking_ || host_.inputText().empty()) {
        return;
    }
    const std::string sender = transcript_.LastPrivateSender();
    if (sender.empty() || !host_.privateReplyWarningOn()) {
        sendOrRefuse();
        return;
    }
    asking_ = true;
    // The callback holds its own copy of the name, so the prefix is the name the question showed
    // even if the transcript's changes meanwhile.
    prompts_.askYesNo(kConfirmCaption, privateReplyWarningText(text::utf8(sender)), [this, sender](bool yes) {
        asking_ = false;
        if (yes) {
            host_.setInputText(sender + ": " + host_.inputText());
        }
        // Whatever the answer: the warning comes at most once per private message.
        transcript_.clearLastPrivateSender();
        sendOrRefuse();
    });
}

void ChatInput::sendOrRefuse() {
    const std::string text = host_.inputText();
    if (repeat_.admit(text)) {
        // A text that cannot travel (a line break inside) is dropped like a sent one.
        if (const auto line = net::chatCommand(text)) {
            host_.sendCommand(*line);
        }
        host_.setInputText({});
        host_.focusInput();
        return;
    }
    prompts_.showMessage(kRepeatRefusedText, [this] {
        host_.setInputText({});
        host_.focusInput();
    });
}

}  // namespace zarn::chat
