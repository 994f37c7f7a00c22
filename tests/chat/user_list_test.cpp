// The table's user list: name parts, order, and the join, update and leave rules.

#include <gtest/gtest.h>

#include "chat/UserList.h"
#include "net/WebLinks.h"
#include "net/Cp1254.h"

namespace zarn::chat {
namespace {

using text::wire;
using Entries = std::vector<std::string>;

// The name part is whatever stands before the first "(", so a second pair of parentheses changes
// nothing.
TEST(UserList, NamePartIsTheTextBeforeTheFirstParenthesis) {
    EXPECT_EQ(entryNamePart("ali(1580)"), "ali");
    EXPECT_EQ(entryNamePart("ali(x)(y)"), "ali");
    EXPECT_EQ(entryNamePart("(1580)"), "");
    // An entry without "(" gives an empty name, not its whole text, just like "(1580)". The update
    // test below relies on this.
    EXPECT_EQ(entryNamePart("ali"), "");
}

TEST(UserList, KeepsTurkishAlphabeticalOrder) {
    UserList list;
    // The input is unsorted, so assign has to sort. By byte value ç and ı would land behind
    // "zeki"; the alphabet wants ç after c, and ı before i.
    list.assign(
        {wire("deniz(1)"), "cem(2)", wire("çiğdem(3)"), "irem(4)", wire("ılgın(5)"), "Can(6)", "zeki(7)"});
    EXPECT_EQ(list.entries(), (Entries{"Can(6)", "cem(2)", wire("çiğdem(3)"), "deniz(1)", wire("ılgın(5)"),
                                       "irem(4)", "zeki(7)"}));
    EXPECT_EQ(list.add("bora(1500)"), 0u);
    // The result is the index of the new entry. With "bora" now at 0, "irem" has moved to 6, so
    // "ömer" goes in at 7, ahead of "zeki".
    EXPECT_EQ(list.add(wire("ömer(1)")), 7u);
    EXPECT_EQ(list.entries()[7], wire("ömer(1)"));
}

TEST(UserList, UpdateReplacesTheFirstExactNameOnlyAndKeepsItsPlace) {
    UserList list;
    list.assign({"ali(1580)", "alican(1400)", "veli(1700)", "zz"});
    EXPECT_EQ(list.update("ali", "1620"), 0u);
    EXPECT_EQ(list.entries(), (Entries{"ali(1620)", "alican(1400)", "veli(1700)", "zz"}));
    // "al" is the start of two entries but the name of neither, so nothing matches and nothing
    // changes.
    EXPECT_EQ(list.update("al", "1"), std::nullopt);
    EXPECT_EQ(list.update("yok", "1"), std::nullopt);
    // A line without a blank names nobody: it can only match an entry without "(".
    EXPECT_EQ(list.update("", "9"), 3u);
    // The entry is rebuilt from the name and score passed in, so with an empty name the old text
    // "zz" is lost.
    EXPECT_EQ(list.entries()[3], "(9)");

    UserList twice;
    twice.assign({"ali(1)", "ali(2)"});
    EXPECT_EQ(twice.update("ali", "3"), 0u);
    EXPECT_EQ(twice.entries(), (Entries{"ali(3)", "ali(2)"}));
}

TEST(UserList, RemoveTakesEveryEntryOfTheName) {
    UserList list;
    list.assign({"ali(1)", "alican(2)", "ali(3)", "veli(4)"});
    // Sorting in assign has brought the two "ali" entries together at 0 and 1. Their indices come
    // back highest first, so a caller can delete matching rows in that order without shifting the
    // ones still to go.
    EXPECT_EQ(list.remove("ali"), (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(list.entries(), (Entries{"alican(2)", "veli(4)"}));
    EXPECT_TRUE(list.remove("yok").empty());
}

// The wire text is encoded as UTF-8 bytes, so ç becomes %C3%A7. A blank becomes %20, not "+", and
// letters, digits and "-", "_", ".", "~" stay as they are.
TEST(WebLinks, LinkTextIsPercentEncodedAsAQueryValue) {
    const struct {
        std::string text;
        const char* address;
    } cases[] = {
        {"ilan", "http://okey.example/k.php?k=ilan"},
        {wire("çay saati"), "http://okey.example/k.php?k=%C3%A7ay%20saati"},
        {"a&b=c#d+e/f?", "http://okey.example/k.php?k=a%26b%3Dc%23d%2Be%2Ff%3F"},
        {"A-z_0.9~", "http://okey.example/k.php?k=A-z_0.9~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(net::chatLinkAddress("http://okey.example", c.text), c.address);
    }
}

}  // namespace
}  // namespace zarn::chat
