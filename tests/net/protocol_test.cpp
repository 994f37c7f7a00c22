// The wire codec: tile codes and racks, every inbound line, the directly read answers and the exact
// bytes of every command.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "net/Protocol.h"

namespace zarn::net {
namespace {

const std::string kLongName(24, 'a');  // one character over the longest name
const std::string kDigest(64, 'f');

// Value 5 colour 2 in slot 0 and a false okey in slot 16, every other slot empty.
Rack sparseRack() {
    Rack rack{};
    rack[0] = WireTile{5, 2};
    rack[16] = WireTile{0, 0};
    return rack;
}
// Put together by hand and not with formatRackString, so that formatter and parser are each held
// against an independent text. Its length is 3 + 15 + 3 + 13 = 34.
const std::string kSparseRack = "052" + std::string(15, '_') + "000" + std::string(13, '_');

// Every slot filled, so the string is the longest a rack can be.
Rack fullRack() {
    Rack rack{};
    for (int slot = 0; slot < kRackSlots; ++slot) {
        // The remainders keep value within 1 to 13 and colour within 1 to 4. Slot 0 gets value 1
        // colour 1, and slot 13 starts the values again with value 1 colour 2.
        rack[slot] = WireTile{slot % 13 + 1, slot % 4 + 1};
    }
    rack[29] = WireTile{0, 0};
    return rack;
}

// ---------------------------------------------------------------------------------------------
// Tile codes and racks
// ---------------------------------------------------------------------------------------------

TEST(TileCode, EveryTileRoundTrips) {
    // The false okey and 13 values in 4 colours make 53 tiles.
    std::vector<WireTile> tiles{{0, 0}};
    for (int value = 1; value <= 13; ++value) {
        for (int colour = 1; colour <= 4; ++colour) {
            tiles.push_back({value, colour});
        }
    }
    for (const WireTile& tile : tiles) {
        const std::string code = formatTileCode(tile);
        ASSERT_EQ(code.size(), 3u) << code;
        EXPECT_EQ(parseTileCode(code), tile) << code;
    }
    // A round trip alone would also pass if both functions shared a wrong layout, so three codes
    // are fixed here: two digits of value, padded with a zero, then one digit of colour.
    EXPECT_EQ(formatTileCode({5, 2}), "052");
    EXPECT_EQ(formatTileCode({13, 4}), "134");
    EXPECT_EQ(formatTileCode({0, 0}), "000");
}

// " 52" and "-52" would get through a general number reader that skips blanks or takes a sign, so
// each of the three characters has to be a digit. "***" stands for a hidden tile in a move, but it
// is no tile code.
TEST(TileCode, RejectsAnythingButThreeDigits) {
    for (const char* code : {"", "05", "0521", "***", "05x", " 52", "-52", "5 2"}) {
        EXPECT_EQ(parseTileCode(code), std::nullopt) << '"' << code << '"';
    }
}

TEST(RackString, SparseRackHasTokensInSlotOrder) {
    const std::string text = formatRackString(sparseRack());
    EXPECT_EQ(text, kSparseRack);
    EXPECT_EQ(text.size(), 34u);
    EXPECT_EQ(parseRackString(text), sparseRack());
}

// These are the two extremes of the length: 30 underscores for an empty rack and 30 tiles of three
// digits, 90 characters, for a full one.
TEST(RackString, EmptyAndFullRacksRoundTrip) {
    const Rack empty{};
    EXPECT_EQ(formatRackString(empty), std::string(30, '_'));
    EXPECT_EQ(parseRackString(std::string(30, '_')), empty);

    const std::string full = formatRackString(fullRack());
    EXPECT_EQ(full.size(), 90u);
    EXPECT_EQ(parseRackString(full), fullRack());
}

// Length alone cannot decide, since a valid rack has anything from 30 to 90 characters. The text
// has to be read token by token and be used up exactly at the 30th: in the last case 28 blanks and
// two tiles make 30 tokens, and the 1 left over spoils it.
TEST(RackString, RejectsWrongTokenCountOrMalformedTokens) {
    const std::vector<std::string> bad{
        "",
        std::string(29, '_'),
        std::string(31, '_'),
        "05" + std::string(29, '_'),            // a tile cut short
        "05x" + std::string(29, '_'),           // not a digit
        std::string(29, '_') + "05",            // the last token cut short
        kSparseRack + " ",                      // anything after the 30th token
        " " + kSparseRack,                      // or before the first
        std::string(28, '_') + "052" + "0521",  // a stray digit after the 30th token
    };
    for (const std::string& text : bad) {
        EXPECT_EQ(parseRackString(text), std::nullopt) << '"' << text << '"';
    }
}

// ---------------------------------------------------------------------------------------------
// Inbound lines
// ---------------------------------------------------------------------------------------------

struct LineCase {
    // Given as the framer hands it on, without its line feed; a carriage return would still be
    // part of it.
    std::string line;
    ServerMessage expected;
};

// Rejected lines are compared by kind only: the reason is for the log, not a contract.
void expectParses(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        // The tables share one assertion, so without this trace a failure would not say which line
        // it belongs to.
        SCOPED_TRACE("line \"" + c.line + "\"");
        const ServerMessage actual = parseServerLine(c.line);
        if (std::holds_alternative<Rejected>(c.expected)) {
            // This has to be an ASSERT because std::get below throws when the variant holds
            // another kind. A failure therefore also skips the remaining cases of the table.
            ASSERT_TRUE(std::holds_alternative<Rejected>(actual)) << "variant index " << actual.index();
            EXPECT_FALSE(std::get<Rejected>(actual).reason.empty());
        } else {
            EXPECT_EQ(actual, c.expected) << "variant index " << actual.index();
        }
    }
}

// The second character has to be > or the line is ignored; from there on a malformed line is
// rejected. Four numbers are read between blanks or tabs, a plus sign is allowed and text after
// the fourth is ignored. Numbers have to fit 32 bits. The smallest is written as -2147483647 - 1
// because 2147483648 on its own does not fit an int.
TEST(ParseServerLine, ScoreUpdate) {
    expectParses({
        {"<> 5 7 7 6", ScoreUpdate{{5, 7, 7, 6}}},
        {"<> -3 +7 0 21", ScoreUpdate{{-3, 7, 0, 21}}},
        {"<>5  7\t7 6 trailing", ScoreUpdate{{5, 7, 7, 6}}},
        {"<x 5 7 7 6", Ignored{}},
        {"<", Ignored{}},
        {"<> 5 7 7", Rejected{}},
        {"<> 5 7 x 6", Rejected{}},
        {"<> 2147483647 -2147483648 0 0", ScoreUpdate{{2147483647, -2147483647 - 1, 0, 0}}},
        {"<> 2147483648 0 0 0", Rejected{}},
        {"<> 0 0 0 -2147483649", Rejected{}},
    });
}

// Two characters of text are the least that counts: "s ab" is a message, "s a" is ignored. The
// text is taken from the third character on and is not trimmed, so the carriage return stays.
TEST(ParseServerLine, ChatKeepsTextAndWholeLine) {
    expectParses({
        {"s ab", ChatLine{"ab", "s ab"}},
        {"s <ali> selam \xE7ocuklar\r", ChatLine{"<ali> selam \xE7ocuklar\r", "s <ali> selam \xE7ocuklar\r"}},
        {"s a", Ignored{}},
        {"s", Ignored{}},
        {"S abc", Ignored{}},
    });
}

// Up to four characters the line carries no rack and is no error either. Anything longer has to be
// a rack and nothing else: "12345" is none, and a carriage return behind the 30th token is already
// too much.
TEST(ParseServerLine, PartnerRack) {
    expectParses({
        {"e 1", PacingOnly{}},
        {"e 12", PacingOnly{}},
        {"e", PacingOnly{}},
        {"e " + kSparseRack, PartnerRack{sparseRack()}},
        {"e 12345", Rejected{}},
        {"e " + kSparseRack + "\r", Rejected{}},
    });
}

// The third character decides alone, and text behind it is ignored, as in "z 3 bye". Other digits
// are no error, so the connection goes on.
TEST(ParseServerLine, ConnectionEnded) {
    expectParses({
        {"z 1", ConnectionEnded{EndKind::OtherLogin}},
        {"z 2", ConnectionEnded{EndKind::Administrator}},
        {"z 3 bye", ConnectionEnded{EndKind::System}},
        {"z 4", Ignored{}},
        {"z 0", Ignored{}},
        {"z", Ignored{}},
    });
}

// The limit of 23 characters is for the name and not for the whole field: 23 letters followed by
// "(1)" pass, although that makes 26. In a j line the first blank ends the name and the rest is
// the figure, blanks included, so "ali 16 20" gives "16 20".
TEST(ParseServerLine, UserJoinedAndUpdated) {
    expectParses({
        {"g ali(1500)", UserJoined{"ali(1500)"}},
        {"g ", UserJoined{""}},
        {"g " + std::string(23, 'a') + "(1)", UserJoined{std::string(23, 'a') + "(1)"}},
        {"g " + kLongName + "(1)", Rejected{}},
        {"j ali 1620", UserUpdated{"ali", "1620"}},
        {"j ali 16 20", UserUpdated{"ali", "16 20"}},
        {"j ali", UserUpdated{"", "ali"}},  // no blank: the name is empty, the figure everything
        {"j " + kLongName + " 1", Rejected{}},
    });
}

// Lines of up to four characters are ignored, which makes "v a 1" the shortest that can be read.
// The number has to fill the rest of the line: both "x7" and "7 " with its trailing blank are
// rejected.
TEST(ParseServerLine, CharacterShown) {
    expectParses({
        {"v ali 7", CharacterShown{"ali", 7}},
        {"v a 1", CharacterShown{"a", 1}},
        {"v ali -1", CharacterShown{"ali", -1}},
        {"v ali 99", CharacterShown{"ali", 99}},  // the range is the handler's business
        {"v ab", Ignored{}},
        {"v ali x7", Rejected{}},
        {"v ali 7 ", Rejected{}},
        {"v ali", Rejected{}},  // no blank: "ali" is taken as the number
        {"v " + kLongName + " 7", Rejected{}},
    });
}

// The third character chooses the kind. With 1 there is nothing to show, with or without a name; +
// and 0 both bring a request. A request without a name is ignored, while one with too long a name
// is rejected and so gets reported.
TEST(ParseServerLine, FriendLines) {
    expectParses({
        {"f 1 ali", PacingOnly{}},
        {"f 1", PacingOnly{}},
        {"f + ali", FriendRequest{"ali"}},
        {"f 0 ali", FriendRequest{"ali"}},
        {"f 0 ", Ignored{}},
        {"f 0", Ignored{}},
        {"f", Ignored{}},
        {"f 0 " + std::string(23, 'a'), FriendRequest{std::string(23, 'a')}},
        {"f 0 " + kLongName, Rejected{}},
    });
}

// The name is read only for a, so "u 3 extra" leaves it empty. These codes are not those of the
// vote commands: the client sends u 3 for a yes, while an incoming u 3 means Counted.
TEST(ParseServerLine, VoteNotices) {
    expectParses({
        {"u a ali", VoteNotice{VoteNoticeKind::ExpelAsked, "ali"}},
        {"u b", VoteNotice{VoteNoticeKind::CancelAsked, ""}},
        {"u c", VoteNotice{VoteNoticeKind::SwapAsked, ""}},
        {"u 2", VoteNotice{VoteNoticeKind::TooSoon, ""}},
        {"u 3 extra", VoteNotice{VoteNoticeKind::Counted, ""}},
        {"u 4", VoteNotice{VoteNoticeKind::Expelled, ""}},
        {"u 5", VoteNotice{VoteNoticeKind::Swapped, ""}},
        {"u 6", VoteNotice{VoteNoticeKind::GameOver, ""}},
        {"u 9", Ignored{}},
        {"u 1", Ignored{}},
        {"u", Ignored{}},
        {"u a " + kLongName, Rejected{}},
    });
}

TEST(ParseServerLine, Deal) {
    // Fourteen codes of three digits, 42 characters. In front of them stands the indicator, so the
    // first code of the line never becomes part of the tiles.
    const std::string fourteen = "012013014021022023024031032033034041042000";
    Deal deal;
    deal.indicator = {1, 1};
    deal.tiles = {{1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4},
                  {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 1}, {4, 2}, {0, 0}};
    // After the indicator zero or more whole tiles may follow: "t 011" is a deal without tiles,
    // but "t 0110" has one digit too many. Hidden tiles are not accepted here, since "***" is no
    // tile code.
    expectParses({
        {"t 011" + fourteen, deal},
        {"t 011", Deal{{1, 1}, {}}},
        {"t ", Rejected{}},
        {"t", Rejected{}},
        {"t 0110", Rejected{}},
        {"t 011" + fourteen + "0", Rejected{}},
        {"t 01x012", Rejected{}},
        {"t 011***", Rejected{}},
    });
}

TEST(ParseServerLine, DoublesIgnoresTheRest) {
    expectParses({{"d", DoublesNotice{}}, {"d ali ciftegidiyor", DoublesNotice{}}});
}

TEST(ParseServerLine, GameStart) {
    // The line holds twelve fields in three groups of four: names, then two groups of numbers.
    // Runs of blanks count as one separator and a 13th field is ignored, but a missing or
    // unreadable field rejects the whole line, so no half-filled start gets out.
    const GameStart start{{"ali", "veli", "can", "ece"}, {1500, 1600, -1, 2300}, {10, 20, 30, 40}};
    expectParses({
        {"k ali veli can ece 1500 1600 -1 2300 10 20 30 40", start},
        {"k  ali veli can ece 1500 1600 -1 2300 10 20 30 40 extra", start},
        {"k ali veli can ece 1500 1600 -1 2300 10 20 30", Rejected{}},
        {"k ali veli can ece", Rejected{}},
        {"k", Rejected{}},
        {"k ali veli can ece 1500 1600 x 2300 10 20 30 40", Rejected{}},
        {"k " + kLongName + " veli can ece 1500 1600 -1 2300 10 20 30 40", Rejected{}},
    });
}

TEST(ParseServerLine, TileMoves) {
    // Kind 4 alone is followed by a rack and a slot. Slots run from 0 to 29, and the other kinds
    // leave the slot at -1 and the rack empty.
    const std::string finish = "p 052 4 " + kSparseRack + " 0";
    // Lines of up to four characters are ignored, but "p 082" with five is already a move and is
    // rejected for its missing kind. A hidden tile fits a draw, where the others may not see it,
    // and is refused for a discard.
    expectParses({
        {"p 082 1", TileMove{WireTile{8, 2}, MoveKind::Draw, std::nullopt, -1}},
        {"p *** 1", TileMove{std::nullopt, MoveKind::Draw, std::nullopt, -1}},
        {"p 111 3", TileMove{WireTile{11, 1}, MoveKind::Discard, std::nullopt, -1}},
        {"p 044 2", TileMove{WireTile{4, 4}, MoveKind::Take, std::nullopt, -1}},
        {"p 000 5", TileMove{WireTile{0, 0}, MoveKind::ShowIndicator, std::nullopt, -1}},
        {finish, TileMove{WireTile{5, 2}, MoveKind::Finish, sparseRack(), 0}},
        {"p 052 4 " + kSparseRack + " 29", TileMove{WireTile{5, 2}, MoveKind::Finish, sparseRack(), 29}},
        {"p 08", Ignored{}},
        {"p", Ignored{}},
        {"p 082", Rejected{}},   // five characters but no kind
        {"p 082 ", Rejected{}},  // kind position empty
        {"p 082 0", Rejected{}},
        {"p 082 6", Rejected{}},
        {"p *** 3", Rejected{}},
        {"p 0x2 3", Rejected{}},
        {"p 052 4", Rejected{}},
        {"p 052 4 " + kSparseRack, Rejected{}},
        {"p 052 4 " + kSparseRack + " 30", Rejected{}},
        {"p 052 4 " + kSparseRack + " -1", Rejected{}},
        {"p 052 4 " + kSparseRack + " x", Rejected{}},
        {"p 052 4 " + std::string(29, '_') + " 0", Rejected{}},
    });
}

// The finisher's rack is held out of line: a copied move owns a rack of its own, and moves compare
// by what their racks hold, not by where the racks are.
TEST(ParseServerLine, FinishRackIsCopiedAndComparedByValue) {
    const TileMove parsed = std::get<TileMove>(parseServerLine("p 052 4 " + kSparseRack + " 0"));
    ASSERT_TRUE(parsed.rack);
    EXPECT_EQ(*parsed.rack, sparseRack());

    TileMove copy = parsed;
    // Both moves hold racks of their own at this point, so a comparison of addresses would already
    // fail here.
    EXPECT_EQ(copy, parsed);
    (*copy.rack)[29] = WireTile{1, 1};
    EXPECT_NE(copy, parsed);
    EXPECT_EQ(*parsed.rack, sparseRack());  // the original is untouched

    // Assigning over a move that has its own, changed rack has to replace the contents: slot 29
    // holds a tile before this line and is empty again after it.
    copy = parsed;
    EXPECT_EQ(copy, parsed);
    // After the move copy is not looked at again, as its state is no longer something to rely on.
    TileMove moved = std::move(copy);
    EXPECT_EQ(moved, parsed);

    TileMove without = parsed;
    // Clearing the rack is a difference of its own: a missing rack is not equal to a present one,
    // but two missing racks are equal.
    without.rack = std::nullopt;
    EXPECT_FALSE(without.rack);
    EXPECT_NE(without, parsed);
    EXPECT_EQ(without, (TileMove{WireTile{5, 2}, MoveKind::Finish, std::nullopt, 0}));
}

// The digits after the seat are read one by one. "130" gives true, 3 and false, while in "9x2"
// none is acceptable and all three stay empty without the line being rejected. An unknown seat
// such as 9 is also left empty, and the digits behind it still count. Seat 0 changes the form of
// the line: four names have to follow, and fewer are rejected.
TEST(ParseServerLine, SeatRepliesAndFullTable) {
    expectParses({
        {"o 3 011", SeatReply{3, false, 1, true}},
        {"o 2 021", SeatReply{2, false, 2, true}},
        {"o 4 130", SeatReply{4, true, 3, false}},
        {"o 1 100 ignored", SeatReply{1, true, 0, false}},
        {"o 9 011", SeatReply{std::nullopt, false, 1, true}},
        {"o 3 9x2", SeatReply{3, std::nullopt, std::nullopt, std::nullopt}},
        {"o 3", SeatReply{3, std::nullopt, std::nullopt, std::nullopt}},
        {"o", SeatReply{}},
        {"o 0 a b c d", TableFull{{"a", "b", "c", "d"}}},
        {"o 0 ali veli can ece", TableFull{{"ali", "veli", "can", "ece"}}},
        {"o 0 a b c", Rejected{}},
        {"o 0", Rejected{}},
        {"ox0 a b c d", Rejected{}},
        {"o 0 a b c " + kLongName, Rejected{}},
    });
}

// The parser does not know the player's own name, so it passes names and placeholders on as they
// are, and the dispatcher drops them. A missing name and an empty one give the same message.
TEST(ParseServerLine, UserLeftKeepsPlaceholdersForTheDispatcher) {
    expectParses({
        {"c ali", UserLeft{"ali"}},
        {"c 0", UserLeft{"0"}},
        {"c ", UserLeft{""}},
        {"c", UserLeft{""}},
        {"c " + kLongName, Rejected{}},
    });
}

// The first byte alone is the letter, so a leading blank makes " s ab" unknown. Being ignored and
// not rejected, such lines are not reported to the handler.
TEST(ParseServerLine, UnknownLettersAreIgnored) {
    expectParses(
        {{"", Ignored{}}, {"x 1", Ignored{}}, {"a ok", Ignored{}}, {">", Ignored{}}, {" s ab", Ignored{}}});
}

// ---------------------------------------------------------------------------------------------
// Answers read directly
// ---------------------------------------------------------------------------------------------

TEST(SplitList, SeparatorsAndQuotes) {
    struct Case {
        std::string text;
        std::vector<std::string> fields;
    };
    // Blanks and control characters separate, and runs of them make no empty fields. A quote opens
    // a field only at its start: x"y stays one field, while "ab"cd gives two. Turkish letters are
    // bytes above 0x7F and negative where char is signed, so a plain comparison with the blank
    // would take them for separators. One literal below is split because \x01c would be read as a
    // single escape.
    const std::vector<Case> cases{
        {"a b  c\n", {"a", "b", "c"}},
        {"masa1 masa2\nmasa3", {"masa1", "masa2", "masa3"}},
        {"", {}},
        {" \r\n\t ", {}},
        {"a\tb\x01"
         "c\r\nd",
         {"a", "b", "c", "d"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x \"open to the end", {"x", "open to the end"}},
        {"\"\" y", {"", "y"}},
        {"x\"y", {"x\"y"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\xE7\xFD\xF0 \xDE", {"\xE7\xFD\xF0", "\xDE"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitList(c.text), c.fields) << '"' << c.text << '"';
    }
}

TEST(LoginReplyParse, TokenPairs) {
    using Bytes = std::array<std::optional<std::uint8_t>, 4>;
    struct Case {
        std::string text;
        LoginReply expected;
    };
    const Bytes none{};
    // An empty answer or one starting with 0 sets the flag, and its bytes are not read. Otherwise
    // hex pairs are read after the first token, with or without separators and in either case.
    // Reading stops at the first bad pair: "0a0bzz0d" gives 0a and 0b, and the 0d behind the break
    // is not used. A lone digit is no pair, as in "0a 0", and a fifth pair is ignored.
    const std::vector<Case> cases{
        {"", {true, none}},
        {"0", {true, none}},
        {"0k 0a0b0c0d", {true, none}},
        {"1 0a0b0c0d", {false, Bytes{0x0a, 0x0b, 0x0c, 0x0d}}},
        {"ok 0A 0b\t0C0d\n", {false, Bytes{0x0a, 0x0b, 0x0c, 0x0d}}},
        {"ok FFfe0001 trailing", {false, Bytes{0xff, 0xfe, 0x00, 0x01}}},
        {"ok 0a0b", {false, Bytes{0x0a, 0x0b, std::nullopt, std::nullopt}}},
        {"ok 0a0bzz0d", {false, Bytes{0x0a, 0x0b, std::nullopt, std::nullopt}}},
        {"ok 0a 0", {false, Bytes{0x0a, std::nullopt, std::nullopt, std::nullopt}}},
        {"ok", {false, none}},
        {"ok 0a0b0c0d0e", {false, Bytes{0x0a, 0x0b, 0x0c, 0x0d}}},
        {"  ok 01020304", {false, Bytes{1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseLoginReply(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(TableEntryReplyParse, StatusesAndEntry) {
    using Status = TableEntryReply::Status;
    struct Case {
        std::string text;
        TableEntryReply expected;
    };
    // The first character decides: 0, 1 and 2 are refusals and what follows them is ignored, while
    // g and 3 both mean entry. After an entry come a flag, a field kept as text and the names. A
    // flag of 0 is false and x counts as true; missing fields stay false or empty, so a bare "3"
    // is still an entry.
    const std::vector<Case> cases{
        {"", {Status::Empty, false, "", {}}},
        {"0", {Status::NeedsPassword, false, "", {}}},
        {"1 anything", {Status::GoldOnly, false, "", {}}},
        {"2", {Status::NotEnoughPoints, false, "", {}}},
        {"g 1 11 ali veli", {Status::Entered, true, "11", {"ali", "veli"}}},
        {"3 0 21 ali(1500) veli(1600)\n", {Status::Entered, false, "21", {"ali(1500)", "veli(1600)"}}},
        {"3 x 7 \"a b\"", {Status::Entered, true, "7", {"a b"}}},
        {"3 0 21", {Status::Entered, false, "21", {}}},
        {"3 0 21\n", {Status::Entered, false, "21", {}}},
        {"3", {Status::Entered, false, "", {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseTableEntryReply(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(FriendListReplyParse, NameAndTable) {
    EXPECT_EQ(parseFriendListReply("ali[masa1] veli[]\n"),
              (std::vector<FriendLine>{{"ali", "masa1"}, {"veli", ""}}));
    EXPECT_EQ(parseFriendListReply("ayse"), (std::vector<FriendLine>{{"ayse", ""}}));
    // The first opening bracket ends the name and one closing bracket is taken off the end, so the
    // inner bracket stays in the table: "b[c".
    EXPECT_EQ(parseFriendListReply("a[b[c]"), (std::vector<FriendLine>{{"a", "b[c"}}));
    EXPECT_EQ(parseFriendListReply("a["), (std::vector<FriendLine>{{"a", ""}}));
    EXPECT_TRUE(parseFriendListReply("").empty());
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

TEST(Commands, ExactBytes) {
    struct Case {
        const char* what;
        Command actual;
        std::string expected;
    };
    // Some bytes are easy to lose in a change. "c " and "d " keep a blank although nothing
    // follows, and a join sends the same fields as a create, with zeros: "0000 0". The create
    // options become one digit each in their order, so {true, 2, true, true} gives 1211. An empty
    // password leaves two blanks in a row, and the four start bytes are lower-case hex of two
    // digits each, 0x0a as 0a.
    const std::vector<Case> cases{
        {"login", loginCommand("ali", kDigest), "a ali " + kDigest + "\n"},
        {"login, no digest", loginCommand("ali", ""), "a ali \n"},
        {"list all", tableListCommand(3, false), "l 30\n"},
        {"list waiting, filtered", tableListCommand(1, true), "l 11\n"},
        {"list two missing", tableListCommand(5, false), "l 50\n"},
        {"create plain", createTableCommand("masa", "*", {false, 3, false, false}, 0), "g masa * 0300 0\n"},
        {"create all options", createTableCommand("masa", "gizli", {true, 2, true, true}, 1500),
         "g masa gizli 1211 1500\n"},
        {"join", joinTableCommand("masa", "*"), "g masa * 0000 0\n"},
        {"join, typed password", joinTableCommand("masa", "Parola"), "g masa Parola 0000 0\n"},
        {"join, cancelled prompt", joinTableCommand("masa", ""), "g masa  0000 0\n"},
        {"friends all", friendListCommand(false), "h 1\n"},
        {"friends at tables", friendListCommand(true), "h 2\n"},
        {"friend add", friendCommand('+', "ali"), "f + ali\n"},
        {"friend remove", friendCommand('-', "veli"), "f - veli\n"},
        {"friend accept", friendCommand('y', "ayse"), "f y ayse\n"},
        {"friend refuse", friendCommand('n', "ayse"), "f n ayse\n"},
        {"stand up", standUpCommand(), "c \n"},
        {"start", startCommand(21, {0x0a, 0x0b, 0xc0, 0xff}), "o 21 0a0bc0ff\n"},
        {"start, zero", startCommand(0, {0, 0, 0, 0}), "o 0 00000000\n"},
        {"chat", chatCommand("ali: selam millet "), "s ali: selam millet \n"},
        {"chat, Turkish", chatCommand("\xE7\xFD\xF0"), "s \xE7\xFD\xF0\n"},
        {"chat, empty", chatCommand(""), "s \n"},
        {"draw", drawCommand(), "p *** 1\n"},
        {"take", takeCommand({8, 2}), "p 082 2\n"},
        {"discard", discardCommand({11, 1}), "p 111 3\n"},
        {"discard false okey", discardCommand({0, 0}), "p 000 3\n"},
        {"finish", finishCommand({5, 2}, sparseRack(), 0), "p 052 4 " + kSparseRack + " 0\n"},
        {"finish, last slot", finishCommand({0, 0}, fullRack(), 29),
         "p 000 4 " + formatRackString(fullRack()) + " 29\n"},
        {"indicator", indicatorCommand({13, 4}), "p 134 5\n"},
        {"doubles", doublesCommand(), "d \n"},
        {"show rack", showRackCommand(sparseRack()), "e " + kSparseRack + "\n"},
        {"character", characterCommand(11), "v 11\n"},
        {"character 0", characterCommand(0), "v 0\n"},
        {"character 54", characterCommand(54), "v 54\n"},
        {"vote expel", voteExpelCommand("ali"), "u 0 ali\n"},
        {"vote cancel", voteCancelCommand(), "u 1\n"},
        {"vote swap", voteSwapCommand(), "u 2\n"},
        {"vote yes", voteAnswerCommand(true), "u 3\n"},
        {"vote no", voteAnswerCommand(false), "u 4\n"},
    };
    for (const Case& c : cases) {
        // The command has to exist before it is dereferenced below, since reading an empty
        // optional is undefined.
        ASSERT_TRUE(c.actual.has_value()) << c.what;
        EXPECT_EQ(*c.actual, c.expected) << c.what;
    }
}

TEST(Commands, RefuseArgumentsThatCannotTravel) {
    Rack badRack = sparseRack();
    // Printed without a check, this tile would be 141: three digits that look like a proper code.
    // The range of value and colour has to be tested before formatting.
    badRack[3] = WireTile{14, 1};
    const TableOptions options;
    struct Case {
        const char* what;
        Command actual;
    };
    // A blank inside a name would end the field early and shift those behind it, and a line feed
    // would end the command and start another. Refusal therefore means that no command comes back
    // at all, not a cleaned one. Chat is freer: blanks are allowed there, but a carriage return or
    // line feed is not. Numbers are tested just outside both ends of their ranges, as 0 and 6 for
    // the list kinds and -1 and 55 for characters.
    const std::vector<Case> cases{
        {"login, empty name", loginCommand("", kDigest)},
        {"login, blank in name", loginCommand("al i", kDigest)},
        {"login, LF in name", loginCommand("ali\n", kDigest)},
        {"login, control in name", loginCommand("a\x01li", kDigest)},
        {"login, DEL in name", loginCommand("ali\x7F", kDigest)},
        {"login, blank in digest", loginCommand("ali", "ab cd")},
        {"login, CR in digest", loginCommand("ali", "abcd\r")},
        {"list kind 0", tableListCommand(0, false)},
        {"list kind 6", tableListCommand(6, true)},
        {"create, empty table", createTableCommand("", "*", options, 0)},
        {"create, blank in table", createTableCommand("ma sa", "*", options, 0)},
        {"create, blank in password", createTableCommand("masa", "p w", options, 0)},
        {"create, LF in password", createTableCommand("masa", "pw\n", options, 0)},
        {"create, points index 4", createTableCommand("masa", "*", {false, 4, false, false}, 0)},
        {"create, points index -1", createTableCommand("masa", "*", {false, -1, false, false}, 0)},
        {"create, negative minimum", createTableCommand("masa", "*", options, -1)},
        {"join, empty table", joinTableCommand("", "*")},
        {"join, tab in password", joinTableCommand("masa", "a\tb")},
        {"friend, unknown op", friendCommand('x', "ali")},
        {"friend, empty name", friendCommand('+', "")},
        {"friend, blank in name", friendCommand('y', "a b")},
        {"start, character -1", startCommand(-1, {1, 2, 3, 4})},
        {"start, character 55", startCommand(55, {1, 2, 3, 4})},
        {"chat, LF", chatCommand("a\nb")},
        {"chat, CR", chatCommand("a\r")},
        {"take, value 14", takeCommand({14, 1})},
        {"take, colour 5", takeCommand({1, 5})},
        {"discard, value 0 with colour", discardCommand({0, 1})},
        {"discard, colour 0 with value", discardCommand({5, 0})},
        {"indicator, negative", indicatorCommand({-1, 1})},
        {"finish, slot 30", finishCommand({5, 2}, sparseRack(), 30)},
        {"finish, slot -1", finishCommand({5, 2}, sparseRack(), -1)},
        {"finish, bad tile", finishCommand({5, 9}, sparseRack(), 0)},
        {"finish, bad rack", finishCommand({5, 2}, badRack, 0)},
        {"show rack, bad rack", showRackCommand(badRack)},
        {"character 55", characterCommand(55)},
        {"character -1", characterCommand(-1)},
        {"expel, empty name", voteExpelCommand("")},
        {"expel, blank in name", voteExpelCommand("a b")},
        {"expel, LF in name", voteExpelCommand("ali\n")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, std::nullopt) << c.what;
    }
}

// What the client writes for a finish comes back from the server as the same move.
TEST(Commands, FinishEchoParsesToTheSameMove) {
    const Command line = finishCommand({7, 3}, fullRack(), 16);
    ASSERT_TRUE(line.has_value());
    // The framer takes the line feed off a received line, so it is cut here before parsing. What
    // is left has 8 characters up to the rack, 90 for the full rack and 3 for the slot, 101 in
    // all.
    const std::string withoutLineFeed = line->substr(0, line->size() - 1);
    const TileMove expected{WireTile{7, 3}, MoveKind::Finish, fullRack(), 16};
    EXPECT_EQ(parseServerLine(withoutLineFeed), ServerMessage{expected});
}

}  // namespace
}  // namespace zarn::net
