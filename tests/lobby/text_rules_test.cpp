// Cleaning and checking names and passwords, the password digest, and where the login window's
// picture is clicked. Texts are Windows-1254 bytes.
#include <gtest/gtest.h>

#include "lobby/LoginRegions.h"
#include "lobby/PasswordDigest.h"
#include "net/TextRules.h"

namespace {

using zarn::net::IsAllowedText;
using zarn::lobby::LoginAction;
using zarn::net::NormalizeInput;

TEST(NormalizeInput, LowerCasesTheTurkishWayThenDropsTheAccents) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {
             // Ç is in octal because a hex escape swallows the hex digits that follow: \xC7A would
             // be one number and not Ç and A.
             Case{"\307A\xD0RI", "cagri"},                // ÇAĞRI
             Case{"\xDDZ", "iz"},                         // İZ
             Case{"I\xFD", "ii"},                         // Iı
             Case{"\xDC\xD6\xDE", "uos"},                 // ÜÖŞ
             Case{"\xFC\xF0\xFE\xE7\xF6\xFD", "ugscoi"},  // üğşçöı
             Case{"Ali Veli.", "ali veli."},              // blanks and punctuation stay
             Case{"\xC2\xE2", "\xE2\xE2"},                // Ââ: lower-cased, not replaced
             Case{"\xD7", "\xD7"},                        // × is no letter
             Case{"", ""},
         }) {
        const std::string out = NormalizeInput(c.in);
        EXPECT_EQ(out, c.out) << c.in;
        // Replacing a letter must not change the byte count: cagri has five bytes, as its input
        // has.
        EXPECT_EQ(out.size(), std::string(c.in).size()) << c.in;
    }
}

// The text is judged as it stands, without normalizing: the capital A is enough to refuse Ali.
// Empty text passes, so a caller that needs a name has to test for that separately.
TEST(IsAllowedText, OnlyTheThirtyNineCharacters) {
    EXPECT_TRUE(IsAllowedText(""));
    EXPECT_TRUE(IsAllowedText(zarn::net::kAllowedCharacters));
    EXPECT_TRUE(IsAllowedText("ali-veli_42+"));
    for (const char* refused : {"a b", "a.b", "Ali", "\xFD", "ali\n", "a*", "\347ay"}) {
        EXPECT_FALSE(IsAllowedText(refused)) << refused;
    }
}

// The third vector takes two SHA-256 blocks: 56 bytes, one padding byte and the eight-byte length
// make 65, and a block holds 64.
TEST(PasswordDigest, MatchesTheStandardTestVectors) {
    struct Case {
        std::string in;
        const char* digest;
    };
    for (const Case& c : {
             Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
             Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
             // 56 bytes: the length no longer fits the first block.
             Case{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
         }) {
        EXPECT_EQ(zarn::lobby::PasswordDigest(c.in), c.digest) << c.in;
    }
}

// Points lie on a region's last pixel and one beyond it: x 227 is still Login, 228 is None. The
// gap between two regions belongs to neither, as at y 114, between Close at 113 and Registration
// at 122.
TEST(LoginRegions, TestedInOrderWithTheirEdgesInside) {
    struct Case {
        int x, y;
        LoginAction action;
    };
    for (const Case& c : {
             Case{158, 63, LoginAction::Login},
             Case{227, 82, LoginAction::Login},
             Case{228, 82, LoginAction::None},
             Case{157, 70, LoginAction::None},
             Case{160, 95, LoginAction::Close},
             Case{281, 113, LoginAction::Close},
             Case{200, 114, LoginAction::None},
             Case{160, 122, LoginAction::Registration},
             Case{281, 140, LoginAction::Registration},
             Case{158, 148, LoginAction::Version},
             Case{281, 168, LoginAction::Version},
             Case{282, 168, LoginAction::None},
             Case{158, 169, LoginAction::None},
             Case{0, 0, LoginAction::None},
         }) {
        EXPECT_EQ(zarn::lobby::loginActionAt(c.x, c.y), c.action) << c.x << "," << c.y;
    }
}

}  // namespace
