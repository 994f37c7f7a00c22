// The transcript's paragraphs and LastPrivateSender, written through a recording view.

#include <gtest/gtest.h>

#include "RecordingWriter.h"
#include "chat/ChatTranscript.h"
#include "net/Cp1254.h"

namespace zarn::chat {
namespace {

using text::wire;
using Calls = std::vector<std::string>;

// Checks the exact calls ChatTranscript makes on its view, and the private sender it remembers.
// Lines, notices and separators go in, and take() returns the recorded calls and empties the
// record, so each comparison covers only what came since the last one. The login name and the time
// come from callbacks, which lets a test change the name and keeps the clock fixed.
class TranscriptTest : public ::testing::Test {
protected:
    testing::RecordingWriter view;
    // Read through the callback below, so assigning to it changes what the transcript sees from
    // then on.
    std::string ownName = "me";
    ChatTranscript transcript{view, [this] { return ownName; }, [] { return std::string("12:30:45"); }};
};

// The time 12:30:45 contains ":3" and ":4", which are smiley codes in normal text. The header must
// arrive as one text item, so it is not searched for them. A single "F" closes the line after its
// last item.
TEST_F(TranscriptTest, AHeaderStartsAParagraphAndItsTimeKeepsItsColons) {
    transcript.AddChatLine(wire("<ali> selam :)"));
    EXPECT_EQ(view.take(), (Calls{"P:3:12:30:45 <ali>", "T:0: selam ", "I:20", "T:0: ", "F"}));
    transcript.AddChatLine("<me> hey");
    EXPECT_EQ(view.take(), (Calls{"P:1:12:30:45 <me>", "T:0: hey ", "F"}));
}

TEST_F(TranscriptTest, ALineWithoutAHeaderContinuesTheLastParagraph) {
    transcript.AddNotice(wire("Oyun bitti."), kNormalText);
    transcript.AddChatLine(wire("-Masa kapanıyor"));
    // Counts as having a header, so unlike the dash line before it, it starts a paragraph with the
    // time and another user's style.
    transcript.AddChatLine("<abc");  // no ">": an empty tag, the whole line as the body
    EXPECT_EQ(view.take(), (Calls{wire("P:0:Oyun bitti."), "F", wire("T:1:-Masa kapanıyor"), "F",
                                  "P:3:12:30:45 ", "T:0:<abc ", "F"}));
}

// Each notice and separator is followed by its own "F", but clearing is not.
TEST_F(TranscriptTest, NoticesSeparatorsAndClearingAreShownAtOnce) {
    transcript.AddNotice(wire("ali masadan ayrıldı."), kHeading);
    transcript.AddSeparator();
    transcript.AddNotice("a:)|b|", kNormalText);  // notices are not searched for smileys or links
    transcript.ClearTranscript();
    EXPECT_EQ(view.take(), (Calls{wire("P:1:ali masadan ayrıldı."), "F", "B", "F", "P:0:a:)|b|", "F", "C"}));
}

// Unlike a chat line, the text gets no blank at the end, no new paragraph and no "F"; the view is
// left for a later call to bring up to date.
TEST_F(TranscriptTest, SmileyTextGoesIntoTheCurrentParagraphWithoutShowingIt) {
    transcript.AddSmileyText("x:Dy", kKeywords);
    EXPECT_EQ(view.take(), (Calls{"T:3:x", "I:18", "T:3:y"}));
}

TEST_F(TranscriptTest, LastPrivateSenderFollowsPrivateMessagesToTheUser) {
    EXPECT_EQ(transcript.LastPrivateSender(), "");
    transcript.AddChatLine("<ali> me: geliyor musun");
    EXPECT_EQ(transcript.LastPrivateSender(), "ali");
    transcript.AddChatLine("<veli> herkese selam");  // to the table: no change
    // The name before the colon has to be the user's own, so a private message seen on its way to
    // ali leaves the remembered sender as it was.
    transcript.AddChatLine("<can> ali: sana");       // to someone else: no change
    EXPECT_EQ(transcript.LastPrivateSender(), "ali");
    transcript.AddChatLine("<me> me: not");  // to himself: emptied
    EXPECT_EQ(transcript.LastPrivateSender(), "");
    // A sender is set again first, so the explicit clearing has something to remove.
    transcript.AddChatLine("<can> me: selam");
    transcript.clearLastPrivateSender();
    EXPECT_EQ(transcript.LastPrivateSender(), "");
}

TEST_F(TranscriptTest, TheLoginNameIsReadAtEachLine) {
    // Changed after the transcript was built: style 1 below marks the line as the user's own,
    // which a name stored at construction would not give.
    ownName = "ali";
    transcript.AddChatLine("<ali> x");
    EXPECT_EQ(view.take().front(), "P:1:12:30:45 <ali>");
}

}  // namespace
}  // namespace zarn::chat
