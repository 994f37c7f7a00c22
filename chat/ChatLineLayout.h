#pragma once
// How one chat line becomes transcript items: the sender's header, the body in text runs, smiley
// pictures after colons and links between "|" marks. Text is Windows-1254 bytes throughout.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::chat {

/// One item of a transcript paragraph: a run of text in one style, or a SmileySet picture.
struct TranscriptItem {
    enum class Kind { Text, Picture };
    Kind kind = Kind::Text;
    std::string text;  // Text: Windows-1254
    int style = 0;     // Text: a NoticeStyle
    int picture = -1;  // Picture: 0..33

    static TranscriptItem textRun(std::string text, int style) {
        return {Kind::Text, std::move(text), style, -1};
    }
    static TranscriptItem smiley(int picture) { return {Kind::Picture, {}, 0, picture}; }
    bool operator==(const TranscriptItem&) const = default;
};

/// AddSmileyText as items: `text` in `style`, each SmileyCode (a colon and an accepted code
/// character) turned into its picture. A colon at the end or before any other character stays text.
void appendSmileyItems(std::vector<TranscriptItem>& items, std::string_view text, int style);
std::vector<TranscriptItem> smileyItems(std::string_view text, int style);

/// A chat line as the transcript shows it.
struct ChatLineLayout {
    /// The line began with "<": a new paragraph starts with the time, a blank and `senderTag`.
    bool hasHeader = false;
    std::string senderTag;  // "<name>" up to the first ">"; empty when the line has no ">"
    int headerStyle = 0;    // kHeading for the user's own lines, else kKeywords
    /// Set when the line is a private message to the user: the new LastPrivateSender (the
    /// sender's name, or empty when the user wrote to himself).
    std::optional<std::string> privateSender;
    /// What follows the header, in the header's paragraph (or the current one without a header).
    std::vector<TranscriptItem> body;
};

/// Lays out a ChatLine's text (the line without "s "). `ownName` is the login name; an empty one
/// matches nobody, so no line is ever taken for the user's own or for a private message to him.
ChatLineLayout layoutChatLine(std::string_view line, std::string_view ownName);

/// NameAlert's test on a whole received line ("s ..."): it names the user, is not the user's own
/// line and holds both "<" and ">". A plain substring search: a name inside a longer word counts.
bool nameAlertWanted(std::string_view wholeLine, std::string_view ownName);

}  // namespace zarn::chat
