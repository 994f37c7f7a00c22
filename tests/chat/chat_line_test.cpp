// How a chat line becomes transcript items: headers, private messages, smileys, links, dash lines.

#include <gtest/gtest.h>

#include "chat/ChatLineLayout.h"
#include "chat/Smileys.h"
#include "chat/TranscriptPort.h"
#include "net/Cp1254.h"

namespace zarn::chat {
namespace {

using text::wire;

// Tests how chat text is cut into items, mostly with tables of input and expected result. T and P
// build the expected text runs and pictures, and whole item lists are compared, so the order, the
// style and each blank count. layoutChatLine is checked for complete lines, smileyItems for bare
// text. The remaining tests cover which characters form a code, the table behind the smiley
// buttons and the rule for the name alert.
TranscriptItem T(const std::string& utf8, int style) {
    return TranscriptItem::textRun(wire(utf8), style);
}
// Takes the picture number, not the code: ":)" is expected as P(20).
TranscriptItem P(int picture) {
    return TranscriptItem::smiley(picture);
}

// One input line with the layout expected for the user "me". The body leaves out the sender's tag,
// which is expected separately in tag.
struct LineCase {
    const char* name;
    std::string line;  // UTF-8, converted to the wire's bytes
    bool hasHeader;
    std::string tag;
    // Compared only when hasHeader is true; the 0 in the other cases is a filler.
    int headerStyle;
    // Has three meanings: nullopt for a line that is not private, a name for a private message
    // from that user, and an empty string for a message the user sent to himself.
    std::optional<std::string> privateSender;
    std::vector<TranscriptItem> body;
};

// Normal bodies gain a blank at the end, while dash lines do not and are left unsearched for
// smileys and links. A private message gets its label in front and kSubheading for its text, and a
// link inside it returns to that style after the closing bar. Being private needs the full name
// followed by a colon, so "meh:" does not match "me".
TEST(ChatLineLayout, LaysOutEachKindOfLineForTheUserMe) {
    // Codes are found by a colon and the one character after it. In "12:30" the ":3" becomes
    // picture 14 and "0 " is left as text, whereas ":0" in "10:05" is no code and the run stays
    // whole. In "::)" the first colon is text because the second is not a code character.
    const std::vector<LineCase> cases = {
        {"other user with a smiley",
         "<ali> selam :) nasılsın",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" selam ", 0), P(20), T(" nasılsın ", 0)}},
        {"own line", "<me> merhaba", true, "<me>", kHeading, std::nullopt, {T(" merhaba ", 0)}},
        {"private message to the user",
         "<ali> me: geliyor musun",
         true,
         "<ali>",
         kKeywords,
         "ali",
         {T(" (Özel Mesaj) me: geliyor musun ", kSubheading)}},
        {"private message to himself",
         "<me> me: not",
         true,
         "<me>",
         kHeading,
         "",
         {T(" (Özel Mesaj) me: not ", kSubheading)}},
        {"another name that starts like the user's",
         "<ali> meh: x",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" meh: x ", 0)}},
        {"a colon before a digit makes a picture",
         "<ali> saat 12:30",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" saat 12", 0), P(14), T("0 ", 0)}},
        {"a colon before 0 stays text",
         "<ali> saat 10:05",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" saat 10:05 ", 0)}},
        {"small letters are no codes",
         "<ali> a:b:c",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" a:b:c ", 0)}},
        {"a colon after a colon",
         "<ali> ::)",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" :", 0), P(20), T(" ", 0)}},
        {"a link between bars",
         "<ali> bak |ilan| burada",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" bak ", 0), T("ilan", kJump1), T(" burada ", 0)}},
        {"an unclosed link runs to the end",
         "<ali> bak |açık",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" bak ", 0), T("açık ", kJump1)}},
        {"a link in a private message",
         "<ali> me: |x|",
         true,
         "<ali>",
         kKeywords,
         "ali",
         {T(" (Özel Mesaj) me: ", kSubheading), T("x", kJump1), T(" ", kSubheading)}},
        {"a smiley inside a link",
         "<ali> |a:)b|",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T(" ", 0), T("a", kJump1), P(20), T("b", kJump1), T(" ", 0)}},
        {"a dash line without a tag",
         "-Masa kapanıyor",
         false,
         "",
         0,
         std::nullopt,
         {T("-Masa kapanıyor", kHeading)}},
        {"a dash line after the tag keeps its bars",
         "<ali>-selam |x|",
         true,
         "<ali>",
         kKeywords,
         std::nullopt,
         {T("-selam |x|", kHeading)}},
        {"a tag without >", "<ali selam", true, "", kKeywords, std::nullopt, {T("<ali selam ", 0)}},
        {"a plain line", "oyun başlıyor", false, "", 0, std::nullopt, {T("oyun başlıyor ", 0)}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChatLineLayout layout = layoutChatLine(wire(c.line), "me");
        EXPECT_EQ(layout.hasHeader, c.hasHeader);
        EXPECT_EQ(layout.senderTag, c.tag);
        // A line without a header has no meaningful header style, so none is checked.
        if (c.hasHeader) {
            EXPECT_EQ(layout.headerStyle, c.headerStyle);
        }
        // The optional is compared as a whole, so "not private" and "private with an empty name"
        // do not pass for each other.
        EXPECT_EQ(layout.privateSender, c.privateSender);
        EXPECT_EQ(layout.body, c.body);
    }
}

// With an empty own name, the tag "<>" would equal the user's tag and " : x" would look addressed
// to him. Both must be ruled out, so the line is laid out as one from another user.
TEST(ChatLineLayout, WithoutALoginNameNoLineIsTheUsersOwnOrPrivate) {
    const ChatLineLayout layout = layoutChatLine("<> : x", "");
    EXPECT_EQ(layout.headerStyle, kKeywords);
    EXPECT_FALSE(layout.privateSender);
    EXPECT_EQ(layout.body, (std::vector{T(" : x ", 0)}));
}

TEST(SmileyText, CodesWithoutAPictureOfTheirOwnShowPictureTwoAndOthersStayText) {
    // The first five codes all give picture 2, and ":K" gives 33. The blanks between codes remain
    // as runs of their own.
    EXPECT_EQ(smileyItems(":( :| :N :Q :S :K", 0),
              (std::vector{P(2), T(" ", 0), P(2), T(" ", 0), P(2), T(" ", 0), P(2), T(" ", 0), P(2),
                           T(" ", 0), P(33)}));
    // A small letter, a 0, a blank or the end of the text after a colon makes no code. The text
    // also stays in one run instead of being split at each colon.
    EXPECT_EQ(smileyItems("a:a :0 : bitti:", 3), (std::vector{T("a:a :0 : bitti:", 3)}));
    // An empty text yields no items at all, not one empty run.
    EXPECT_TRUE(smileyItems("", 0).empty());
}

// Tries all 256 byte values in rising order, so the expected string is in ASCII order and a
// character accepted by mistake would show up in it. The upper half matters because Turkish
// letters have their bytes there.
TEST(SmileyCodes, AcceptExactlyParenthesesBarDigitsOneToNineAndCapitals) {
    std::string accepted;
    for (int c = 0; c < 256; ++c) {
        if (isSmileyCodeChar(static_cast<char>(c))) {
            accepted.push_back(static_cast<char>(c));
        }
    }
    EXPECT_EQ(accepted, "()123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ|");
}

TEST(SmileyCodes, PickerButtonsStandInTheirPlacesAndShowTheirPictures) {
    // Button, row, column, code and the picture the transcript shows for it.
    // clang-format off
    const struct {
        // Button 7 is the odd one: it stands last, in row 6, column 3. Buttons from 8 on are
        // therefore one place earlier than their number suggests; button 8 opens row 2 and button
        // 33 is in row 6, column 2.
        int button, row, column;
        const char* code;
        int picture;
    } expected[] = {
        {1, 1, 1, ":1", 3},   {2, 1, 2, ":2", 4},   {3, 1, 3, ":3", 14},  {4, 1, 4, ":4", 25},
        {5, 1, 5, ":5", 29},  {6, 1, 6, ":6", 30},  {8, 2, 1, ":7", 32},  {9, 2, 2, ":8", 1},
        {10, 2, 3, ":X", 0},  {11, 2, 4, ":9", 5},  {12, 2, 5, ":A", 6},  {13, 2, 6, ":B", 7},
        {14, 3, 1, ":C", 8},  {15, 3, 2, ":E", 9},  {16, 3, 3, ":F", 10}, {17, 3, 4, ":G", 11},
        {18, 3, 5, ":M", 12}, {19, 3, 6, ":I", 13}, {20, 4, 1, ":(", 2},  {21, 4, 2, ":J", 15},
        {22, 4, 3, ":L", 16}, {23, 4, 4, ":P", 17}, {24, 4, 5, ":D", 18}, {25, 4, 6, ":Y", 19},
        {26, 5, 1, ":)", 20}, {27, 5, 2, ":O", 21}, {28, 5, 3, ":H", 22}, {29, 5, 4, ":R", 23},
        {30, 5, 5, ":T", 24}, {31, 5, 6, ":U", 26}, {32, 6, 1, ":V", 27}, {33, 6, 2, ":W", 28},
        {7, 6, 3, ":Z", 31},
    };
    // clang-format on
    ASSERT_EQ(std::size(expected), kPickerSmileys.size());
    // Entries are compared by index, so kPickerSmileys must keep the order of the places, with
    // button 7 at the end.
    for (std::size_t i = 0; i < kPickerSmileys.size(); ++i) {
        const PickerSmiley& s = kPickerSmileys[i];
        SCOPED_TRACE(expected[i].code);
        EXPECT_EQ(s.button, expected[i].button);
        EXPECT_EQ(s.row, expected[i].row);
        EXPECT_EQ(s.column, expected[i].column);
        EXPECT_EQ(s.code, expected[i].code);
        // Goes through the transcript's own conversion, so a button cannot offer a code that shows
        // another picture or leaves text over.
        EXPECT_EQ(smileyItems(s.code, 0), (std::vector{P(expected[i].picture)}));
    }
    EXPECT_EQ(SmileyPictureIndex('K'), 33);  // shown when received, offered by no button
}

// The lines keep their leading "s " command. A line needs a tag of another user and the own name
// somewhere in it. An empty own name must give false, since an empty string is found in any text.
TEST(NameAlert, WantsALineFromAnotherUserThatNamesTheUser) {
    const struct {
        const char* line;
        const char* own;
        bool wanted;
    } cases[] = {
        {"s <ali> me geliyor musun", "me", true},
        {"s <ali> meltem nerede", "me", true},  // a plain substring search
        {"s <me> merhaba", "me", false},        // the user's own line
        {"s me orada mi", "me", false},         // no "<" and ">"
        {"s <ali> selam", "me", false},
        {"s <ali> me", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameAlertWanted(c.line, c.own), c.wanted) << c.line;
    }
}

}  // namespace
}  // namespace zarn::chat
