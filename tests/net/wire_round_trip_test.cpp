// One codec, both ends: what the client formats the server parses to the same values, and what
// the server formats the client parses to the same values. Each message has a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ClientCommands.h"
#include "net/Protocol.h"

namespace zarn::net {
namespace {

// Turns a formatter's result into the form parseCommand is handed in these tests: the line without
// its closing line feed. A refused command is reported and becomes an empty string. The checks are
// EXPECT_ because gtest's ASSERT_ macros return without a value, which a function returning a
// string does not allow.
std::string withoutLineFeed(const Command& line) {
    EXPECT_TRUE(line.has_value());
    if (!line) {
        return {};
    }
    EXPECT_EQ(line->back(), '\n');
    // Exactly one byte goes, so a carriage return before the line feed would stay and reach the
    // parser.
    return line->substr(0, line->size() - 1);
}

// Six tiles with gaps between them: slot 3 and slots 5 to 13 are empty, so a codec that closed
// gaps or shifted tiles would give back a different rack. Slots 14 and 29 are the last of the
// upper and lower row, and slot 4 holds {0, 0}, the false okey.
Rack sampleRack() {
    Rack rack{};
    rack[0] = WireTile{1, 2};
    rack[1] = WireTile{2, 2};
    rack[2] = WireTile{3, 2};
    rack[4] = WireTile{0, 0};
    rack[14] = WireTile{13, 1};
    rack[29] = WireTile{7, 4};
    return rack;
}

// Compares parsed values, not wire text: a change of format made alike in formatter and parser
// still passes here.
TEST(WireRoundTrip, EveryCommandTheClientWritesTheServerReadsBack) {
    const std::string digest(64, 'a');
    // 0x1d is a control code, and 0x8b and 0xc7 have the top bit set, so the start row covers
    // token bytes outside printable ASCII.
    const std::array<std::uint8_t, 4> token{0x1d, 0x53, 0x8b, 0xc7};
    const Rack rack = sampleRack();
    const struct {
        const char* name;
        Command line;
        // Equal only when both the alternative and its fields match, so Draw, StandUp and Doubles
        // stay distinct although none of them is given a field.
        ClientCommand read;
    } cases[] = {
        {"login", loginCommand("ali", digest), cmd::Login{"ali", digest}},
        {"table list", tableListCommand(3, true), cmd::ListTables{3, true}},
        {"create a table", createTableCommand("masa1", "gizli", {true, 2, true, false}, 1200),
         cmd::EnterTable{"masa1", "gizli", true, 2, true, false, 1200}},
        {"join a table", joinTableCommand("masa1", "*"),
         cmd::EnterTable{"masa1", "*", false, 0, false, false, 0}},
        {"friend list", friendListCommand(true), cmd::ListFriends{true}},
        {"friend answer", friendCommand('y', "veli"), cmd::Friend{'y', "veli"}},
        {"stand up", standUpCommand(), cmd::StandUp{}},
        {"start", startCommand(21, token), cmd::Start{21, token}},
        {"chat with Turkish letters", chatCommand("selam \xFE\xF0\xFD <b>"),
         cmd::Chat{"selam \xFE\xF0\xFD <b>"}},
        {"draw", drawCommand(), cmd::Draw{}},
        {"take", takeCommand({12, 2}), cmd::Take{{12, 2}}},
        {"discard a false okey", discardCommand({0, 0}), cmd::Discard{{0, 0}}},
        {"finish", finishCommand({13, 1}, rack, 14), cmd::Finish{{13, 1}, rack, 14}},
        {"show the indicator", indicatorCommand({5, 3}), cmd::ShowIndicator{{5, 3}}},
        {"doubles", doublesCommand(), cmd::Doubles{}},
        {"show the rack", showRackCommand(rack), cmd::ShowRack{rack}},
        {"character", characterCommand(54), cmd::Character{54}},
        {"vote to expel", voteExpelCommand("veli"), cmd::VoteStart{VoteKind::Expel, "veli"}},
        {"vote to cancel", voteCancelCommand(), cmd::VoteStart{VoteKind::Cancel, {}}},
        {"vote to swap", voteSwapCommand(), cmd::VoteStart{VoteKind::Swap, {}}},
        {"vote yes", voteAnswerCommand(true), cmd::VoteAnswer{true}},
        {"vote no", voteAnswerCommand(false), cmd::VoteAnswer{false}},
    };
    // Nonfatal checks let the other rows run after one fails, and value_or keeps the message from
    // reading a refused command.
    for (const auto& c : cases) {
        EXPECT_EQ(parseCommand(withoutLineFeed(c.line)), c.read)
            << c.name << ": " << c.line.value_or("(refused)");
    }
}

// Formatter and parser are judged apart, since a refused command leaves no text to parse. The
// lines in byHand carry the same bad arguments: 141 is value 14 with colour 1, and the name keeps
// its blank. They have no line feed, like the output of withoutLineFeed.
TEST(WireRoundTrip, WhatTheClientRefusesToWriteTheServerRefusesToRead) {
    // The formatter refuses these arguments; the same text typed by hand is malformed to the server.
    const struct {
        const char* name;
        Command line;
        std::string byHand;
    } cases[] = {
        {"a tile that is no tile", discardCommand({14, 1}), "p 141 3"},
        {"a name with a blank", voteExpelCommand("a b"), "u 0 a b"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.line.has_value()) << c.name;
        // Only the alternative is checked, not what Malformed may carry.
        EXPECT_TRUE(std::holds_alternative<cmd::Malformed>(parseCommand(c.byHand))) << c.name;
    }
}

// Reading back does not return every argument: doublesNotice is given a name that the expected
// DoublesNotice lacks, friendAnswer and rackShown both become PacingOnly, and a refusal becomes
// Ignored. entry joins name and rating, so UserJoined holds the single string ali(1500).
TEST(WireRoundTrip, EveryLineTheServerWritesTheClientReadsBack) {
    const Rack rack = sampleRack();
    const std::array<std::string, 4> names{"ali", "veli", "bot+1", "can"};
    const struct {
        const char* name;
        std::string line;
        ServerMessage read;
    } cases[] = {
        {"scores", serverline::scores({7, -2, 0, 21}), ScoreUpdate{{7, -2, 0, 21}}},
        {"chat", serverline::chat("ali", "selam"), ChatLine{"<ali> selam", "s <ali> selam"}},
        {"deal", serverline::deal({5, 1}, {{1, 2}, {0, 0}, {13, 4}}),
         Deal{{5, 1}, {{1, 2}, {0, 0}, {13, 4}}}},
        {"a discard", serverline::move(WireTile{9, 3}, MoveKind::Discard),
         TileMove{WireTile{9, 3}, MoveKind::Discard, std::nullopt, -1}},
        {"a hidden draw", serverline::move(std::nullopt, MoveKind::Draw),
         TileMove{std::nullopt, MoveKind::Draw, std::nullopt, -1}},
        {"a finish", serverline::finish({13, 1}, rack, 14),
         TileMove{WireTile{13, 1}, MoveKind::Finish, rack, 14}},
        {"game start", serverline::gameStart(names, {1500, 1610, 1500, 2300}, {21, 3, 0, 54}),
         GameStart{names, {1500, 1610, 1500, 2300}, {21, 3, 0, 54}}},
        {"seat", serverline::seat(2, true, 1, false), SeatReply{2, true, 1, false}},
        {"full table", serverline::tableFull(names), TableFull{names}},
        {"someone joins", serverline::userJoined(serverline::entry("ali", 1500)), UserJoined{"ali(1500)"}},
        {"someone leaves", serverline::userLeft("veli"), UserLeft{"veli"}},
        {"a rating changes", serverline::userUpdated("ali", "1512"), UserUpdated{"ali", "1512"}},
        {"a character", serverline::characterShown("ali", 54), CharacterShown{"ali", 54}},
        {"the partner's rack", serverline::partnerRack(rack), PartnerRack{rack}},
        {"doubles", serverline::doublesNotice("ali"), DoublesNotice{}},
        {"a friend request", serverline::friendRequest("veli"), FriendRequest{"veli"}},
        {"a friend answer", serverline::friendAnswer("veli"), PacingOnly{}},
        {"the show went out", serverline::rackShown(), PacingOnly{}},
        {"a system notice", serverline::systemNotice("merhaba"),
         ChatLine{"<Sistem>-merhaba", "s <Sistem>-merhaba"}},
        {"ended by another login", serverline::connectionEnded(EndKind::OtherLogin),
         ConnectionEnded{EndKind::OtherLogin}},
        {"ended by the system", serverline::connectionEnded(EndKind::System),
         ConnectionEnded{EndKind::System}},
        {"a vote to expel", serverline::voteNotice(VoteNoticeKind::ExpelAsked, "veli"),
         VoteNotice{VoteNoticeKind::ExpelAsked, "veli"}},
        {"partners swapped", serverline::voteNotice(VoteNoticeKind::Swapped),
         VoteNotice{VoteNoticeKind::Swapped, ""}},
        {"a refused move", serverline::refusal('p'), Ignored{}},
    };
    for (const auto& c : cases) {
        // The line goes in exactly as the formatter returned it; nothing is cut off as in the
        // other direction.
        EXPECT_EQ(parseServerLine(c.line), c.read) << c.name << ": " << c.line;
    }
}

}  // namespace
}  // namespace zarn::net
