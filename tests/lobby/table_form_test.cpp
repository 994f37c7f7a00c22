// The table-creation form: each check in its order with its message, and the creation line.
#include <gtest/gtest.h>

#include <functional>

#include "lobby/TableForm.h"

namespace {

using zarn::lobby::TableForm;

// One row for both tables below. Rows that leave out focusMinimum get false.
struct Case {
    const char* what;
    std::function<void(TableForm&)> fill;  // applied to a form named "masa" with its initial values
    const char* expected;                  // the refusal, or the creation line
    bool focusMinimum = false;
};

// Starts from a valid name, so that a refusal can come only from what the row itself changes.
TableForm formFor(const Case& c) {
    TableForm form;
    form.name = "masa";
    c.fill(form);
    return form;
}

// Sets the tick and both texts together. Rows that assign f.password directly leave the tick off,
// which matters because an unticked password is checked for characters but not sent.
void tickPassword(TableForm& f, const char* password, const char* repeat) {
    f.passwordTicked = true;
    f.password = password;
    f.passwordRepeat = repeat;
}

void minimum(TableForm& f, const char* text) {
    f.minimumTicked = true;
    f.minimumText = text;
}

TEST(TableForm, ChecksInTheirOrder) {
    const char* const kShowRacks =
        "\"Eşler birbirlerine ıstakalarını gösterebilsin\" seçeneğini işaretlediniz fakat oyun türü olarak "
        "eşli oyun seçili değil. Lütfen, ayarlarınızı gözden geçirin.";
    const char* const kBadPoints = "Belirttiğiniz puanda bir yanlışlık var. Lütfen, gözden geçirin.";
    const char* const kNegative =
        "Belirttiğiniz alt puan limitinde bir yanlışlık var. Lütfen, gözden geçirin.";
    // The rows follow the order of the checks: racks, points, characters of the name, password and
    // repeat, length of the name, then the ticked password. Text that is no 32-bit integer gets
    // one message, while "-1" is read correctly and gets another. "abcd" is too short at 4
    // characters; "12345" has 5 and so gets as far as the check for running digits.
    const std::vector<Case> cases{
        // The rack-showing option of a points game is refused before anything else is looked at.
        {"racks first",
         [](TableForm& f) {
             f.name = "a b";
             f.showRacks = true;
             minimum(f, "");
             tickPassword(f, "1", "2");
         },
         kShowRacks},
        {"points empty", [](TableForm& f) { minimum(f, ""); }, kBadPoints, true},
        {"points text", [](TableForm& f) { minimum(f, "12a"); }, kBadPoints, true},
        {"points blank", [](TableForm& f) { minimum(f, " 5"); }, kBadPoints, true},
        {"points too big", [](TableForm& f) { minimum(f, "2147483648"); }, kBadPoints, true},
        {"points negative", [](TableForm& f) { minimum(f, "-1"); }, kNegative, true},
        {"name chars",
         [](TableForm& f) {
             // Becomes "cay evi", whose blank is refused. The password is bad as well, so the
             // message shows that the name is looked at first.
             f.name = "\307ay Evi";
             f.password = "a b";
         },
         "Masa adı geçersiz karakterler içeriyor!"},
        {"password chars", [](TableForm& f) { f.password = "a b"; }, "Parola geçersiz karakterler içeriyor!"},
        {"repeat chars", [](TableForm& f) { f.passwordRepeat = "a."; },
         "Parola tekrarı geçersiz karakterler içeriyor!"},
        {"short name", [](TableForm& f) { f.name = "AB"; }, "Masa adı daha uzun olmalı!"},
        // Differing passwords are refused before their length is looked at.
        {"differ", [](TableForm& f) { tickPassword(f, "abc", "abd"); }, "Parolalar birbirini tutmuyor!"},
        {"short", [](TableForm& f) { tickPassword(f, "abcd", "abcd"); }, "Parola çok kısa!"},
        {"ascending", [](TableForm& f) { tickPassword(f, "12345", "12345"); }, "Parola çok basit!?!"},
        {"descending", [](TableForm& f) { tickPassword(f, "54321", "54321"); }, "Parola basit ama!?!"},
    };
    for (const Case& c : cases) {
        // Not const, because the check writes the normalized texts back into the form.
        TableForm form = formFor(c);
        const auto check = zarn::lobby::checkTableForm(form);
        EXPECT_EQ(check.message, c.expected) << c.what;
        EXPECT_EQ(check.focusMinimum, c.focusMinimum) << c.what;
        EXPECT_TRUE(check.command.empty()) << c.what;
        EXPECT_FALSE(check.passed()) << c.what;
    }
}

TEST(TableForm, TheTextBoxesAreNormalizedOnceThePointsHavePassed) {
    TableForm form;
    form.name = "\307ay Evi";  // Çay Evi
    // Refused for the blank in the name, yet the name has already been normalized by then.
    EXPECT_FALSE(zarn::lobby::checkTableForm(form).passed());
    EXPECT_EQ(form.name, "cay evi");

    TableForm early;
    early.name = "\307AY";
    minimum(early, "");
    // The empty points text stops the check before the normalizing, so the name keeps its original
    // bytes.
    EXPECT_FALSE(zarn::lobby::checkTableForm(early).normalized);
    EXPECT_EQ(early.name, "\307AY");
}

TEST(TableForm, TheCreationLine) {
    // The line is g, the name, the password or *, four digits and the minimum. The second digit is
    // pointsIndex, which is 1 in a new form; the others stay 0 until a pair game, racks or gold
    // only is chosen. The minimum is sent as the number read, so "+1500" becomes 1500. Passwords
    // are compared after normalizing, so GİZLİ matches "gizli".
    const std::vector<Case> cases{
        {"initial form", [](TableForm& f) { f.name = "Masa1"; }, "g masa1 * 0100 0\n"},
        {"paired 21, racks, gold",
         [](TableForm& f) {
             // Needed for the racks below: with the initial game type, showRacks would be refused.
             f.gameTypeIndex = 1;
             f.pointsIndex = 3;
             f.showRacks = true;
             f.goldOnly = true;
         },
         "g masa * 1311 0\n"},
        {"minimum zero", [](TableForm& f) { minimum(f, "0"); }, "g masa * 0100 0\n"},
        {"minimum with a sign, 5 points",
         [](TableForm& f) {
             minimum(f, "+1500");
             f.pointsIndex = 0;
         },
         "g masa * 0000 1500\n"},
        {"unticked minimum is not read", [](TableForm& f) { f.minimumText = "x"; }, "g masa * 0100 0\n"},
        {"password in capitals", [](TableForm& f) { tickPassword(f, "G\xDDZL\xDD", "gizli"); },
         "g masa gizli 0100 0\n"},
        {"unticked password is not sent", [](TableForm& f) { f.password = "gizli"; }, "g masa * 0100 0\n"},
    };
    for (const Case& c : cases) {
        TableForm form = formFor(c);
        const auto check = zarn::lobby::checkTableForm(form);
        EXPECT_TRUE(check.passed()) << c.what << ": " << check.message;
        EXPECT_EQ(check.command, c.expected) << c.what;
    }
}

TEST(TableForm, IntegersAsStrToIntReadsThem) {
    // The result is an optional, so 0 is a value and not a failure.
    EXPECT_EQ(zarn::lobby::parseInteger("0"), 0);
    // The lowest value has no positive counterpart in 32 bits, so reading the digits as a positive
    // 32-bit number and negating it would not do.
    EXPECT_EQ(zarn::lobby::parseInteger("-2147483648"), INT32_MIN);
    EXPECT_EQ(zarn::lobby::parseInteger("2147483647"), INT32_MAX);
    // The whole text must be a decimal integer, without blanks, prefix or exponent. The next two
    // are one past each end of the range, and the last does not fit in 64 bits either, so a wider
    // type alone would not catch it.
    for (const char* bad :
         {"", "-", "+", "1 ", "0x10", "1e3", "2147483648", "-2147483649", "99999999999999999999"}) {
        EXPECT_FALSE(zarn::lobby::parseInteger(bad)) << bad;
    }
}

}  // namespace
