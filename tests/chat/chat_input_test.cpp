// SendChatText: the repeat rule, the private-message warning and what goes out.

#include <gtest/gtest.h>

#include "RecordingWriter.h"
#include "chat/ChatInput.h"
#include "net/Cp1254.h"
#include "support/FakePorts.h"

namespace zarn::chat {
namespace {

using text::wire;

// Drives ChatInput through a fake input box and checks the command lines that come out. A test
// puts a text in the box with enter(), which calls SendChatText(), and then looks at the lines
// sent, the prompts shown and what is left in the box. Private messages are fed to the shared
// transcript first, because the sender it remembers decides whether the warning question appears.
// Prompts are answered through stored callbacks, so a test can look at the state before and after
// a message box closes.
class FakeInput final : public ChatInputHost {
public:
    std::string inputText() const override { return text; }
    void setInputText(std::string_view t) override { text = t; }
    bool privateReplyWarningOn() const override { return warningOn; }
    // Reports success for each line, so these tests follow the path of a command that was
    // accepted.
    bool sendCommand(const std::string& line) override {
        sent.push_back(line);
        return true;
    }
    void focusInput() override { ++focused; }

    std::string text;
    bool warningOn = true;
    std::vector<std::string> sent;
    int focused = 0;
};

class ChatInputTest : public ::testing::Test {
protected:
    // Types `utf8` into the box and presses Enter.
    void enter(const std::string& utf8) {
        // The box holds the wire's bytes, not UTF-8, so expected lines with Turkish letters have
        // to go through wire() too.
        box.text = wire(utf8);
        input.SendChatText();
    }

    // Members are built in the order written. transcript is given view, and input is given box,
    // prompts and transcript, so these must stay above their users.
    FakeInput box;
    testing::FakePrompts prompts;
    testing::RecordingWriter view;
    ChatTranscript transcript{view, [] { return std::string("me"); }, [] { return std::string("12:00:00"); }};
    ChatInput input{box, prompts, transcript};
};

// Texts are compared by their first 22 characters. Two with the same head may go out in a row and
// a third is refused, even if it differs later on; a different head in between starts the count
// afresh, so a, b, a, b all pass.
TEST_F(ChatInputTest, RepeatRuleLetsTwoTextsWithTheSameHeadOutAndRefusesTheRest) {
    const std::string refused = std::string(kRepeatRefusedText);
    const struct {
        const char* name;
        std::vector<std::string> texts;
        std::vector<bool> sent;
    } cases[] = {
        {"three times the same, then another",
         {"merhaba arkadaşlar nasılsınız", "merhaba arkadaşlar nasılsınız", "merhaba arkadaşlar nasılsınız",
          "selam"},
         {true, true, false, true}},
        {"texts that differ after character 22",
         {"aaaaaaaaaaaaaaaaaaaaaa1", "aaaaaaaaaaaaaaaaaaaaaa2", "aaaaaaaaaaaaaaaaaaaaaa3"},
         {true, true, false}},
        {"refusals do not lower the count", {"x", "x", "x", "x"}, {true, true, false, false}},
        {"alternating texts", {"a", "b", "a", "b"}, {true, true, true, true}},
        {"a difference inside the head",
         {"aaaaaaaaaaaaaaaaaaaaa1", "aaaaaaaaaaaaaaaaaaaaa2", "aaaaaaaaaaaaaaaaaaaaa3"},
         {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so without this the last text of one case could count
        // towards the next.
        input.clearRepeatMemory();
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            // Emptied before each text, so the checks below see only what this one caused.
            box.sent.clear();
            prompts.messages.clear();
            prompts.pendingClosed.clear();
            enter(c.texts[i]);
            if (c.sent[i]) {
                EXPECT_EQ(box.sent, std::vector{"s " + wire(c.texts[i]) + "\n"}) << i;
                EXPECT_TRUE(prompts.messages.empty()) << i;
                EXPECT_EQ(box.text, "") << i;
            } else {
                // A refused text stays in the box while the message is open; running the stored
                // callback stands for closing the message, and only then is the box emptied.
                EXPECT_TRUE(box.sent.empty()) << i;
                EXPECT_EQ(prompts.messages, std::vector{refused}) << i;
                EXPECT_EQ(box.text, wire(c.texts[i])) << "emptied only once the box is closed";
                // Stops the test here if no callback was stored, since front() on an empty list is
                // undefined.
                ASSERT_EQ(prompts.pendingClosed.size(), 1u);
                prompts.pendingClosed.front()();
                EXPECT_EQ(box.text, "");
            }
        }
    }
}

TEST_F(ChatInputTest, AnEmptyBoxSendsNothingAndShowsNothing) {
    enter("");
    EXPECT_TRUE(box.sent.empty());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(prompts.questions.empty());
    // An empty text is not remembered either, so it cannot use up one of the allowed repeats.
    EXPECT_EQ(input.repeatMemory().count(), 0);
}

TEST_F(ChatInputTest, TheTextGoesOutAsTyped) {
    enter("  iki  boşluk ");
    // Leading, double and trailing spaces survive: the first space after "s" belongs to the
    // command, and the next two were typed.
    EXPECT_EQ(box.sent, std::vector{wire("s   iki  boşluk \n")});
    EXPECT_EQ(box.focused, 1);
}

TEST_F(ChatInputTest, PrivateWarningYesAddressesTheSenderAndAsksOnlyOnce) {
    transcript.AddChatLine("<ali> me: geliyor musun");
    // An answer set beforehand is given as soon as the question is asked, so enter() returns with
    // the line already sent.
    prompts.yesNoAnswers = {true};
    enter("tamam");
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], "Onaylayınız|" + privateReplyWarningText("ali"));
    EXPECT_EQ(box.sent, std::vector<std::string>{"s ali: tamam\n"});
    // Asking forgets the sender, which is why the second text below goes to the table without
    // another question.
    EXPECT_EQ(transcript.LastPrivateSender(), "");
    enter("bir daha");
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(box.sent.back(), "s bir daha\n");
}

TEST_F(ChatInputTest, PrivateWarningNoSendsToTheTable) {
    transcript.AddChatLine("<ali> me: geliyor musun");
    prompts.yesNoAnswers = {false};
    enter("tamam");
    EXPECT_EQ(box.sent, std::vector<std::string>{"s tamam\n"});
    // Answering no forgets the sender as well, not only answering yes.
    EXPECT_EQ(transcript.LastPrivateSender(), "");
}

TEST_F(ChatInputTest, TheWarningWaitsForItsAnswerWithoutHoldingAnythingUp) {
    transcript.AddChatLine("<ali> me: geliyor musun");
    // No answer is prepared here, so the question stays open and its callback waits in
    // pendingAnswers.
    enter("tamam");
    ASSERT_EQ(prompts.pendingAnswers.size(), 1u);
    EXPECT_TRUE(box.sent.empty());
    input.SendChatText();  // Enter again while the question is open: nothing
    EXPECT_EQ(prompts.questions.size(), 1u);
    transcript.AddChatLine("<veli> herkese selam");  // lines keep arriving meanwhile
    // The late answer still addresses ali and sends the text once, although Enter was pressed
    // twice and another line arrived in between.
    prompts.pendingAnswers.front()(true);
    EXPECT_EQ(box.sent, std::vector<std::string>{"s ali: tamam\n"});
    EXPECT_EQ(box.text, "");
}

TEST_F(ChatInputTest, WithTheWarningSwitchedOffNothingIsAskedAndTheSenderIsKept) {
    transcript.AddChatLine("<ali> me: geliyor musun");
    box.warningOn = false;
    enter("tamam");
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(box.sent, std::vector<std::string>{"s tamam\n"});
    // The sender is dropped by the question, not by sending: with the warning off, ali is still
    // remembered after the text went out.
    EXPECT_EQ(transcript.LastPrivateSender(), "ali");
}

TEST(PrivateReplyWarning, HasTheFullTextAndTakesAnyLengthOfName) {
    EXPECT_EQ(
        privateReplyWarningText("ali"),
        "\"ali\" kullanıcısından özel mesaj almıştınız fakat masaya yazmak üzeresiniz.\n\n"
        "Bir sonraki sefere bir kullanıcıya özel mesaj atmak için kullanıcının üzerine sağ tıklayıp özel "
        "mesaj seçeneğini seçebilirsiniz ya da mesaj yazmadan önce kullanıcının ismi iki nokta üst üste "
        "(örneğin \"ali: selam\") kullanarak özel yazışabilirsiniz.\n\n"
        "Şimdi bu mesaj masaya değil de en son size mesaj gönderen \"ali\" kullanıcısına atılsın mı?\n");
    // A name of 400 characters must come through uncut in both places where it is checked, at the
    // very start and in the last sentence.
    const std::string longName(400, 'x');
    const std::string text = privateReplyWarningText(longName);
    const std::string ending = "\"" + longName + "\" kullanıcısına atılsın mı?\n";
    // Both sizes are unsigned, so a shorter text would wrap the subtraction below and make substr
    // throw.
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    EXPECT_EQ(text.substr(0, longName.size() + 1), "\"" + longName);
}

}  // namespace
}  // namespace zarn::chat
