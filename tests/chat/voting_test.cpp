// Votes: starting one from the vote window, the server's questions and its announcements.

#include <gtest/gtest.h>

#include "RecordingWriter.h"
#include "chat/ChatTranscript.h"
#include "chat/Voting.h"
#include "net/Cp1254.h"
#include "support/FakePorts.h"

namespace zarn::chat {
namespace {

using text::wire;

// Puts a VoteHandler between recording ends: prompts keeps the questions, view the transcript's
// output, sent the command lines and endedWith the notices that end a game. A test feeds in a
// notice and checks which of these it reached, and that the others stayed empty. Members are
// initialised in declaration order, so prompts, view and transcript must stay above the members
// built from them.
class VotingTest : public ::testing::Test {
protected:
    testing::FakePrompts prompts;
    testing::RecordingWriter view;
    // Fixed results from both callbacks keep the transcript's output the same on every run.
    ChatTranscript transcript{view, [] { return std::string("me"); }, [] { return std::string("12:00:00"); }};
    std::vector<std::string> sent;
    std::vector<std::string> endedWith;
    VoteHandler votes{prompts, transcript,
                      [this](const std::string& line) {
                          sent.push_back(line);
                          return true;
                      },
                      [this](std::string_view notice) { endedWith.emplace_back(notice); }};
};

// Yes is sent as "u 3" and no as "u 4", whatever the vote is about. The name arrives in wire
// encoding but must appear as UTF-8 in the question, which the "şule" case checks.
TEST_F(VotingTest, QuestionsAreAskedInTheirBoxAndAnsweredWithThreeOrFour) {
    const struct {
        net::VoteNotice notice;
        bool yes;
        std::string question;
        const char* answer;
    } cases[] = {
        {{net::VoteNoticeKind::ExpelAsked, "ali"},
         false,
         "\"ali\" oyuncusu oyundan atılıp, puan dağılımı yapılması oylamaya sunuldu. Oyuncu atılsın mı?",
         "u 4\n"},
        {{net::VoteNoticeKind::ExpelAsked, wire("şule")},
         true,
         "\"şule\" oyuncusu oyundan atılıp, puan dağılımı yapılması oylamaya sunuldu. Oyuncu atılsın mı?",
         "u 3\n"},
        {{net::VoteNoticeKind::SwapAsked, ""},
         true,
         "Eşlerin yerlerinin değiştirilmesi oylamaya sunuldu. Yerler değişsin mi?",
         "u 3\n"},
        {{net::VoteNoticeKind::CancelAsked, ""},
         false,
         "Oyunun iptal edilmesi oylamaya sunuldu. Puan dağılımı yapılmayacak. Oyun iptal edilsin mi?",
         "u 4\n"},
    };
    for (const auto& c : cases) {
        prompts.questions.clear();
        sent.clear();
        // With an answer supplied here the box is answered during onVoteNotice, so the command can
        // be checked right after it. Without one the answer stays pending, as in the next test.
        prompts.yesNoAnswers = {c.yes};
        votes.onVoteNotice(c.notice);
        // The fake records each box as its title and text joined by "|".
        EXPECT_EQ(prompts.questions, std::vector<std::string>{"Oy Verin|" + c.question});
        EXPECT_EQ(sent, std::vector<std::string>{c.answer});
    }
    // Checked after the loop because nothing clears these two: no question may write to the
    // transcript or end the game.
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(endedWith.empty());
}

TEST_F(VotingTest, OpenQuestionsHoldNothingUpAndAreAnsweredInTheOrderTheyAreClosed) {
    votes.onVoteNotice({net::VoteNoticeKind::ExpelAsked, "ali"});
    votes.onVoteNotice({net::VoteNoticeKind::CancelAsked, ""});
    votes.onVoteNotice(
        {net::VoteNoticeKind::Counted, ""});  // a later line is handled while both boxes are open
    ASSERT_EQ(prompts.pendingAnswers.size(), 2u);
    // Both calls come from the Counted notice, one for the line and one "F" after it; the open
    // questions add none.
    EXPECT_EQ(view.calls.size(), 2u);
    // The cancel question, asked second, is closed first with yes, so "u 3" goes out before the "u
    // 4" for the expel question. The answer line does not say which vote it belongs to.
    prompts.pendingAnswers[1](true);
    prompts.pendingAnswers[0](false);
    EXPECT_EQ(sent, (std::vector<std::string>{"u 3\n", "u 4\n"}));
}

// Each known kind here has one outcome: a transcript line, or a notice that ends the game. An
// unknown value must cause neither.
TEST_F(VotingTest, AnnouncementsGoToTheTranscriptOrEndTheGame) {
    const struct {
        net::VoteNoticeKind kind;
        std::vector<std::string> transcript;
        std::vector<std::string> ended;
    } cases[] = {
        {net::VoteNoticeKind::Counted, {wire("P:0:* Oy kullanıldı. *"), "F"}, {}},
        {net::VoteNoticeKind::TooSoon,
         {wire("P:0:* 1 dakika içinde birden fazla oylama yapılamaz! *"), "F"},
         {}},
        {net::VoteNoticeKind::Swapped,
         {wire("P:0:Eşler yer değiştirildi ve oyun yeniden başlatıldı."), "F"},
         {}},
        {net::VoteNoticeKind::Expelled,
         {},
         {wire("Oyuncu oyundan çıkarıldı, puan dağılımı yapıldı ve oyun bitti.")}},
        {net::VoteNoticeKind::GameOver, {}, {wire("Oyun bitti.")}},
        {static_cast<net::VoteNoticeKind>('9'), {}, {}},  // a kind no server sends
    };
    for (const auto& c : cases) {
        // Names the failing case by its kind, since all cases share the same checks.
        SCOPED_TRACE(static_cast<char>(c.kind));
        // Only endedWith needs clearing by hand, because view.take() hands over the recorded calls
        // and leaves none for the next case.
        endedWith.clear();
        votes.onVoteNotice({c.kind, ""});
        EXPECT_EQ(view.take(), c.transcript);
        EXPECT_EQ(endedWith, c.ended);
        EXPECT_TRUE(prompts.questions.empty());
        EXPECT_TRUE(sent.empty());
    }
}

// startVote sends nothing itself: it returns the command, whether the window closes and a message
// to show. Only Expel uses the player, so Swap with "ali" still gives a plain "u 2".
TEST(VoteWindow, StartsTheChosenKindOfVote) {
    const struct {
        VoteKind kind;
        // No value means that no player is chosen, while an empty string is the entry of an empty
        // seat. Both block an expulsion, but only the second gives a message.
        std::optional<std::string> player;
        std::optional<std::string> command;
        bool closes;
    } cases[] = {
        {VoteKind::Expel, "ali", "u 0 ali\n", true},
        {VoteKind::Expel, std::nullopt, std::nullopt, false},  // no player: the window stays open
        {VoteKind::Expel, "", std::nullopt, false},            // an empty seat's entry: it says so
        {VoteKind::Cancel, std::nullopt, "u 1\n", true},
        {VoteKind::Swap, "ali", "u 2\n", true},
        {VoteKind::None, std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const VoteStart start = startVote(c.kind, c.player);
        EXPECT_EQ(start.command, c.command);
        EXPECT_EQ(start.closeWindow, c.closes);
        // A message is expected exactly when a player is given and its name is empty. For "ali" or
        // no player the right side is true, so the message must be empty.
        EXPECT_EQ(start.message.empty(), !(c.player && c.player->empty()));
    }
}

}  // namespace
}  // namespace zarn::chat
