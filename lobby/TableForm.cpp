/*
 * Turns the filled-in creation form into one protocol line, or into the first refusal met.
 * checkTableForm works in two phases: the game type and minimum points are judged while the form
 * is still untouched, then the three texts are normalized in place and judged in their new form. A
 * result never carries both a message and a command. tableOptions and parseInteger supply the
 * remaining parts of the line.
 */
#include "lobby/TableForm.h"

#include <charconv>
#include <cstdint>

#include "net/TextRules.h"

namespace zarn::lobby {

namespace {
// Texts for the message boxes, which take UTF-8.
constexpr const char* kShowRacksNeedsPairs =
    "\"Eşler birbirlerine ıstakalarını gösterebilsin\" seçeneğini işaretlediniz fakat oyun türü olarak eşli "
    "oyun seçili değil. Lütfen, ayarlarınızı gözden geçirin.";
constexpr const char* kBadPoints = "Belirttiğiniz puanda bir yanlışlık var. Lütfen, gözden geçirin.";
constexpr const char* kNegativePoints =
    "Belirttiğiniz alt puan limitinde bir yanlışlık var. Lütfen, gözden geçirin.";
constexpr const char* kBadName = "Masa adı geçersiz karakterler içeriyor!";
constexpr const char* kBadPassword = "Parola geçersiz karakterler içeriyor!";
constexpr const char* kBadRepeat = "Parola tekrarı geçersiz karakterler içeriyor!";
constexpr const char* kShortName = "Masa adı daha uzun olmalı!";
constexpr const char* kPasswordsDiffer = "Parolalar birbirini tutmuyor!";
constexpr const char* kShortPassword = "Parola çok kısa!";
constexpr const char* kAscendingPassword = "Parola çok basit!?!";
constexpr const char* kDescendingPassword = "Parola basit ama!?!";

constexpr int kPairedGame = 1;

// Leaves the command empty, which keeps passed() false. Refusals made before the texts are
// normalized pass false for the last argument.
TableFormCheck refuse(const char* message, bool focusMinimum = false, bool normalized = true) {
    return TableFormCheck{message, focusMinimum, normalized, {}};
}
}  // namespace

net::TableOptions tableOptions(const TableForm& form) {
    return net::TableOptions{form.gameTypeIndex == kPairedGame, form.pointsIndex, form.showRacks,
                             form.goldOnly};
}

std::optional<int> parseInteger(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Refuses an empty text and a lone sign.
    if (at == text.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[at] - '0');
        // Stopping here keeps the 64-bit value from overflowing on long input. The extra one lets
        // 2147483648 through for the sign to decide: with a minus it is the lowest int, without
        // one the range test below refuses it.
        if (value > std::int64_t{INT32_MAX} + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

TableFormCheck checkTableForm(TableForm& form) {
    if (form.showRacks && form.gameTypeIndex != kPairedGame) {
        return refuse(kShowRacksNeedsPairs, false, false);
    }
    // Stays 0 when the minimum is unticked, and minimumText is then not parsed at all.
    int minimumPoints = 0;
    if (form.minimumTicked) {
        const std::optional<int> number = parseInteger(form.minimumText);
        if (!number) {
            return refuse(kBadPoints, true, false);
        }
        if (*number < 0) {
            return refuse(kNegativePoints, true, false);
        }
        minimumPoints = *number;
    }
    // All three are normalized before the first text check, so even a refused name leaves
    // normalized password boxes to show.
    form.name = net::NormalizeInput(form.name);
    form.password = net::NormalizeInput(form.password);
    form.passwordRepeat = net::NormalizeInput(form.passwordRepeat);
    if (!net::IsAllowedText(form.name)) {
        return refuse(kBadName);
    }
    // Both password boxes are checked even when no password is ticked.
    if (!net::IsAllowedText(form.password)) {
        return refuse(kBadPassword);
    }
    if (!net::IsAllowedText(form.passwordRepeat)) {
        return refuse(kBadRepeat);
    }
    if (form.name.size() < 3) {
        return refuse(kShortName);
    }
    // The star is sent when no password is ticked. A typed star cannot be mistaken for it, since
    // the length check below demands five bytes.
    std::string password = "*";
    if (form.passwordTicked) {
        if (form.password != form.passwordRepeat) {
            return refuse(kPasswordsDiffer);
        }
        if (form.password.size() < 5) {
            return refuse(kShortPassword);
        }
        // Exact matches only: 123456 passes both this test and the next.
        if (form.password == "12345") {
            return refuse(kAscendingPassword);
        }
        if (form.password == "54321") {
            return refuse(kDescendingPassword);
        }
        password = form.password;
    }
    const net::Command line = net::createTableCommand(form.name, password, tableOptions(form), minimumPoints);
    if (!line) {
        // Every text has passed its check, so only a pick-list index outside its items gets here:
        // nothing is sent.
        return TableFormCheck{{}, false, true, {}};
    }
    return TableFormCheck{{}, false, true, *line};
}

}  // namespace zarn::lobby
