/*
 * Turns a raw chat line into styled items without touching the view. layoutChatLine works from the
 * front: the sender tag, the private-message mark, then either a dash line or pieces cut at the
 * bars. Each piece goes through appendSmileyItems, which adds to the one body list.
 * nameAlertWanted is a separate test on the whole line.
 */
#include "chat/ChatLineLayout.h"

#include "chat/Smileys.h"
#include "chat/TranscriptPort.h"
#include "net/Cp1254.h"

namespace zarn::chat {

namespace {

// `before` + name + `after`, built by appending (GCC 12 warns falsely on "x" + std::string).
std::string framed(char before, std::string_view name, char after) {
    // The parentheses matter: with braces this would be a string of two characters, not one copy
    // of `before`.
    std::string out(1, before);
    out.append(name);
    out.push_back(after);
    return out;
}

}  // namespace

void appendSmileyItems(std::vector<TranscriptItem>& items, std::string_view text, int style) {
    std::string pending;
    while (!text.empty()) {
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) {
            pending += text;
            break;
        }
        if (colon + 1 < text.size() && isSmileyCodeChar(text[colon + 1])) {
            pending += text.substr(0, colon);
            if (!pending.empty()) {
                items.push_back(TranscriptItem::textRun(std::move(pending), style));
                // A moved-from string has no specified content, so it is emptied before it gathers
                // the next run.
                pending.clear();
            }
            items.push_back(TranscriptItem::smiley(SmileyPictureIndex(text[colon + 1])));
            text.remove_prefix(colon + 2);
        } else {
            pending += text.substr(0, colon + 1);
            // Only the text through the colon is consumed, so the next character is looked at
            // again and may itself be a colon that starts a code.
            text.remove_prefix(colon + 1);
        }
    }
    if (!pending.empty()) {
        items.push_back(TranscriptItem::textRun(std::move(pending), style));
    }
}

std::vector<TranscriptItem> smileyItems(std::string_view text, int style) {
    std::vector<TranscriptItem> items;
    appendSmileyItems(items, text, style);
    return items;
}

ChatLineLayout layoutChatLine(std::string_view line, std::string_view ownName) {
    ChatLineLayout layout;
    std::string rest(line);
    int bodyStyle = kNormalText;

    if (!rest.empty() && rest.front() == '<') {
        layout.hasHeader = true;
        const std::size_t close = rest.find('>');
        // Without a ">" the length is 0: nothing is cut off and the "<" stays in the body.
        const std::size_t tagLength = close == std::string::npos ? 0 : close + 1;
        layout.senderTag = rest.substr(0, tagLength);
        const std::string ownTag = framed('<', ownName, '>');
        layout.headerStyle = !ownName.empty() && layout.senderTag == ownTag ? kHeading : kKeywords;
        const std::string sender = tagLength >= 2 ? rest.substr(1, tagLength - 2) : std::string();
        rest.erase(0, tagLength);

        // A private message to the user: " name:" right after the tag, compared exactly.
        const std::string privatePrefix = framed(' ', ownName, ':');
        // For the user Veli, "<Ali> Veli: selam" has left " Veli: selam" here, so the private
        // sender is Ali and the body becomes " (Özel Mesaj) Veli: selam".
        if (!ownName.empty() && rest.compare(0, privatePrefix.size(), privatePrefix) == 0) {
            layout.privateSender = sender == ownName ? std::string() : sender;
            rest.insert(0, text::wire(" (Özel Mesaj)"));
            bodyStyle = kSubheading;
        }
    }

    if (!rest.empty() && rest.front() == '-') {
        // A dash line: all of it in the heading style, no links.
        appendSmileyItems(layout.body, rest, kHeading);
        return layout;
    }

    // Pieces between "|" marks alternate plain text and links, starting with plain text; an
    // unclosed link runs to the end of the line (which gets a blank appended first).
    rest.push_back(' ');
    bool link = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = rest.find('|', start);
        const std::string_view piece =
            std::string_view(rest).substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // "a|b|c" gives "a" in the body style, "b" as a link and "c " in the body style; an empty
        // piece adds no item.
        appendSmileyItems(layout.body, piece, link ? kJump1 : bodyStyle);
        if (bar == std::string::npos) {
            break;
        }
        link = !link;
        start = bar + 1;
    }
    return layout;
}

bool nameAlertWanted(std::string_view wholeLine, std::string_view ownName) {
    // An empty name is found in any text, so without this return a line that names nobody could
    // raise the alert.
    if (ownName.empty()) {
        return false;
    }
    const std::string ownTag = framed('<', ownName, '>');
    return wholeLine.find(ownName) != std::string_view::npos &&
           wholeLine.find(ownTag) == std::string_view::npos &&
           wholeLine.find('<') != std::string_view::npos && wholeLine.find('>') != std::string_view::npos;
}

}  // namespace zarn::chat
