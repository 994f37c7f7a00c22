// The lobby's requests over a real paced connection: listing and filtering tables, joining with
// and without a password, creating a table, and following a friend.
#include <gtest/gtest.h>

#include "LobbyNet.h"
#include "app/ClientSettings.h"
#include "lobby/Lobby.h"
#include "support/FakePorts.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the lobby's requests over a real paced connection and records what comes back through its
// view. A test calls an operation, checks the line sent, then feeds in the reply, which the lobby
// interprets according to the request still waiting. The view's callbacks log busy changes, table
// entries and clearings of the repeat memory. One request is open at a time, so a test has to
// answer it, or close the connection, before the next operation is accepted.
class LobbyTest : public ::testing::Test {
protected:
    LobbyTest() {
        zarn::lobby::LobbyView view;
        view.busyChanged = [this](bool busy) { busyChanges.push_back(busy); };
        view.clearChatRepeatMemory = [this] { ++repeatMemoryCleared; };
        view.enterTable = [this](const zarn::net::TableEntryReply& reply, const std::string& table) {
            entered.push_back(table);
            enteredReply = reply;
        };
        // Built here rather than in the member list because the view's callbacks must be filled in
        // before it is moved into the lobby.
        lobby = std::make_unique<zarn::lobby::Lobby>(net.channel, settings, prompts, std::move(view));
        net.connect();
    }

    // Taking the text also empties the record, so each call returns just what was sent since the
    // last one.
    std::string written() { return net.transport.takeWritten(); }
    void reply(const std::string& text) { net.transport.receive(text); }

    zarn::testing::FakeSettings store;
    zarn::app::ClientSettings settings{store};
    zarn::testing::FakePrompts prompts;
    zarn::testing::RecordingHandler handler;
    zarn::testing::LobbyNet net{handler};
    std::unique_ptr<zarn::lobby::Lobby> lobby;

    std::vector<bool> busyChanges;
    int repeatMemoryCleared = 0;
    Lines entered;
    zarn::net::TableEntryReply enteredReply;
};

TEST_F(LobbyTest, ListingSendsKindAndFilterAndSortsTheReply) {
    // The two arguments become adjacent digits: 1 and true give "11", while 3 and false below give
    // "30".
    EXPECT_TRUE(lobby->List(1, true));
    EXPECT_EQ(written(), "l 11\n");
    EXPECT_TRUE(lobby->busy());
    reply("masa2 Masa1  \"b c\"\nmasa3\n");
    // Quotes keep "b c" together, and both repeated spaces and the line break separate names.
    // Sorting ignores case; plain byte order would put "Masa1" first.
    EXPECT_EQ(lobby->tables().lines(), (Lines{"b c", "Masa1", "masa2", "masa3"}));
    EXPECT_FALSE(lobby->busy());
    EXPECT_EQ(busyChanges, (std::vector<bool>{true, false}));

    lobby->List(3, false);
    EXPECT_EQ(written(), "l 30\n");
    // An empty reply is still an answer: it replaces the old names with an empty list.
    reply("\n");
    EXPECT_TRUE(lobby->tables().lines().empty());
}

TEST_F(LobbyTest, ActionsWhileARequestWaitsAreRefused) {
    lobby->List(5, false);
    EXPECT_EQ(written(), "l 50\n");
    EXPECT_FALSE(lobby->List(2, false));
    EXPECT_FALSE(lobby->JoinTable("masa1"));
    EXPECT_FALSE(lobby->ListFriends(false));
    zarn::lobby::TableForm form;
    form.name = "masa";
    EXPECT_FALSE(lobby->CreateTable(form).passed());
    EXPECT_TRUE(written().empty());
    // The one reply goes to the listing that asked for it.
    reply("g 0 7 ali(1500)\n");
    // The text looks like a table entry, but the waiting request is a listing, so it is split into
    // four words and sorted like names, and no table is entered.
    EXPECT_EQ(lobby->tables().lines(), (Lines{"0", "7", "ali(1500)", "g"}));
    EXPECT_TRUE(entered.empty());
}

TEST_F(LobbyTest, FilteringNarrowsTheListUntilTheNextListing) {
    lobby->List(3, false);
    reply("ankara istanbul izmir\n");
    EXPECT_EQ(lobby->Filter(""), "");
    EXPECT_EQ(lobby->tables().lines().size(), 3u);
    EXPECT_EQ(lobby->Filter("an"), "an");
    EXPECT_EQ(lobby->tables().lines(), (Lines{"ankara", "istanbul"}));
    // Filter returns the text it actually used. Byte DD is İ in Windows-1254 and is lowered to a
    // plain i, so İST becomes "ist".
    EXPECT_EQ(lobby->Filter("\xDDST"), "ist");  // İST
    EXPECT_EQ(lobby->tables().lines(), (Lines{"istanbul"}));
    lobby->List(3, false);
    reply("ankara istanbul izmir\n");
    // "izmir" was dropped by the filter "an" and is found again because the new listing refilled
    // the list.
    EXPECT_EQ(lobby->Filter("\xDDZ"), "iz");
    EXPECT_EQ(lobby->tables().lines(), (Lines{"izmir"}));
}

TEST_F(LobbyTest, JoiningATableWithoutAPassword) {
    EXPECT_TRUE(lobby->JoinTable("masa1"));
    EXPECT_EQ(repeatMemoryCleared, 1);
    EXPECT_EQ(written(), "g masa1 * 0000 0\n");
    // The field after "g" sets pairedGame (1 here), the next is kept as text in startPoints, and
    // the remaining words are the entries.
    reply("g 1 11 ali(1500) veli(1600)\n");
    EXPECT_EQ(entered, Lines{"masa1"});
    EXPECT_TRUE(enteredReply.pairedGame);
    EXPECT_EQ(enteredReply.startPoints, "11");
    EXPECT_EQ(enteredReply.entries, (Lines{"ali(1500)", "veli(1600)"}));
    EXPECT_FALSE(lobby->busy());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(LobbyTest, APasswordTableIsTriedAgainWithTheTypedPasswordAsTyped) {
    prompts.textAnswers.push_back(std::string("G\xC4\xB0zl\xC4\xB1"));  // "Gİzlı" typed, UTF-8
    lobby->JoinTable("masa1");
    EXPECT_EQ(written(), "g masa1 * 0000 0\n");
    // For a join sent with "*", a reply of 0 means that a password is needed, and it opens the
    // prompt.
    reply("0\n");
    EXPECT_EQ(prompts.questions,
              Lines{"Parola|Bu masaya oturmak için parola gerekiyor. Eğer biliyorsanız parolayı yazınız."});
    EXPECT_EQ(written(), "g masa1 G\xDDzl\xFD 0000 0\n");  // not normalized, in Windows-1254
    // Still busy: the second try belongs to the same join, so no other action can slip in between.
    EXPECT_TRUE(lobby->busy());
    reply("g 0 21 ali(1500)\n");
    EXPECT_EQ(entered, Lines{"masa1"});
    EXPECT_FALSE(enteredReply.pairedGame);
}

TEST_F(LobbyTest, AWrongPasswordEndsTheJoinWithoutAWord) {
    prompts.textAnswers.push_back(std::string("yanlis"));
    lobby->JoinTable("masa1");
    reply("0\n");
    // A second 0, now answering a typed password, ends the join instead of prompting again.
    reply("0\n");
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(entered.empty());
    EXPECT_FALSE(lobby->busy());
    EXPECT_EQ(written(), "g masa1 * 0000 0\ng masa1 yanlis 0000 0\n");
}

TEST_F(LobbyTest, ACancelledPromptTriesWithAnEmptyPassword) {
    prompts.textAnswers.push_back(std::nullopt);
    lobby->JoinTable("masa1");
    reply("0\n");
    // The empty password leaves two spaces in a row, so the fields after it keep their positions.
    EXPECT_EQ(written(), "g masa1 * 0000 0\ng masa1  0000 0\n");
}

// A space would split the password into two fields and a line break would end the request early.
// The check comes after the prompt, so the first try with "*" has already gone out and only the
// second is withheld. The lobby must be free again afterwards, or the next round's join would be
// refused.
TEST_F(LobbyTest, APasswordThatCannotTravelIsRefusedWithAMessage) {
    for (const char* typed : {"iki kelime", "sat\xC4\xB1r\nsonu", "tab\t"}) {
        prompts.textAnswers.push_back(std::string(typed));
        prompts.messages.clear();
        lobby->JoinTable("masa1");
        EXPECT_EQ(written(), "g masa1 * 0000 0\n");
        reply("0\n");
        EXPECT_TRUE(written().empty()) << typed;
        EXPECT_EQ(prompts.messages, Lines{"Parola boşluk, satır sonu ya da denetim karakteri içeremez."});
        EXPECT_FALSE(lobby->busy());
    }
}

TEST_F(LobbyTest, RefusalsOfAJoin) {
    // Set after the fixture has built the settings and the lobby, so the address has to be looked
    // up when the message is made, not at construction.
    store.values[std::string(zarn::app::keys::kWebBase)] = "http://okey.example";
    struct Case {
        const char* reply;
        const char* message;
    };
    for (const Case& c : {
             Case{"1\n",
                  "Bu masa \"Gold Üyelik\" gerektirir. http://okey.example 'dan üyelik şartlarını "
                  "öğrenebilirsiniz."},
             Case{"2\n", "Bu masaya girebilmek için yeterli puana sahip değilsiniz."},
         }) {
        prompts.messages.clear();
        lobby->JoinTable("masa1");
        reply(c.reply);
        EXPECT_EQ(prompts.messages, Lines{c.message});
        EXPECT_TRUE(entered.empty());
        EXPECT_FALSE(lobby->busy());
        EXPECT_TRUE(prompts.questions.empty());
    }
}

TEST_F(LobbyTest, AJoinEndsQuietlyWhenTheConnectionGoes) {
    lobby->JoinTable("masa1");
    // The close stands in for the reply: without it ending the request, the lobby would stay busy
    // with an answer that can no longer come.
    net.transport.peerClose();
    EXPECT_FALSE(lobby->busy());
    EXPECT_TRUE(entered.empty());
    EXPECT_FALSE(lobby->JoinTable("masa1"));  // nothing to send on
}

// Names are checked before the request starts, so a refused one leaves the lobby free. "b c" would
// otherwise travel as two fields.
TEST_F(LobbyTest, ATableNameThatCannotTravelSendsNothing) {
    EXPECT_FALSE(lobby->JoinTable("b c"));
    EXPECT_FALSE(lobby->JoinTable(""));
    EXPECT_TRUE(written().empty());
    EXPECT_FALSE(lobby->busy());
}

TEST_F(LobbyTest, CreatingATable) {
    zarn::lobby::TableForm form;
    form.name = "Masa";
    EXPECT_TRUE(lobby->CreateTable(form).passed());
    EXPECT_EQ(repeatMemoryCleared, 1);
    // The name is lowered before sending, and the table is later entered under that same form,
    // "masa". The third field is 0100 here, where a join sends 0000.
    EXPECT_EQ(written(), "g masa * 0100 0\n");
    reply("g 0 7 ben(1500)\n");
    EXPECT_EQ(entered, Lines{"masa"});
    EXPECT_EQ(enteredReply.entries, Lines{"ben(1500)"});
}

// In contrast to a join, the replies 0, 1 and 2 all lead to the same message when creating. Each
// round takes a fresh form because CreateTable rewrites the one it is given.
TEST_F(LobbyTest, ARefusedCreationLeavesTheLobbyOpen) {
    for (const char* refusal : {"0\n", "1\n", "2\n"}) {
        prompts.messages.clear();
        zarn::lobby::TableForm form;
        form.name = "masa";
        lobby->CreateTable(form);
        reply(refusal);
        EXPECT_EQ(prompts.messages, Lines{"Masaya girilemiyor."}) << refusal;
        EXPECT_TRUE(entered.empty());
        EXPECT_FALSE(lobby->busy());
    }
}

TEST_F(LobbyTest, AFailedCheckSendsNothing) {
    zarn::lobby::TableForm form;
    form.name = "AB";
    const auto check = lobby->CreateTable(form);
    EXPECT_EQ(check.message, "Masa adı daha uzun olmalı!");
    EXPECT_EQ(prompts.messages, Lines{"Masa adı daha uzun olmalı!"});
    // The form is changed in place even when the check fails: "AB" comes back as "ab".
    EXPECT_EQ(form.name, "ab");
    EXPECT_TRUE(written().empty());
    // The check runs before the repeat memory is cleared, so a failed creation leaves that memory
    // alone.
    EXPECT_EQ(repeatMemoryCleared, 0);
}

TEST_F(LobbyTest, FriendsAreListedInTheOrderReceivedAndFollowedToTheirTable) {
    EXPECT_TRUE(lobby->ListFriends(false));
    EXPECT_EQ(written(), "h 1\n");
    reply("veli[] ali[masa1]\n");
    // Sorting would put ali first; friend lines keep the server's order and their brackets, from
    // which GoToFriendTable reads the table.
    EXPECT_EQ(lobby->friendLines(), (Lines{"veli[]", "ali[masa1]"}));

    // Empty brackets mean no table, so the user gets a message and no join is sent.
    lobby->GoToFriendTable(lobby->friendLines()[0]);
    EXPECT_EQ(prompts.messages, Lines{"Bu kullanıcı hiçbir masada değil!"});
    EXPECT_TRUE(written().empty());

    lobby->GoToFriendTable(lobby->friendLines()[1]);
    EXPECT_EQ(written(), "g masa1 * 0000 0\n");
    reply("g 1 5 ali(1500)\n");
    EXPECT_EQ(entered, Lines{"masa1"});

    lobby->ListFriends(true);
    EXPECT_EQ(written(), "h 2\n");
    reply("\n");
    EXPECT_TRUE(lobby->friendLines().empty());
}

}  // namespace
