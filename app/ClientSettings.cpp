/*
 * Reads settings from the store as text and turns them into typed values. Numbers and switches
 * that are absent, malformed or out of range become defaults, so callers need no error handling.
 * Nothing is cached here: each getter asks the store again. The helpers parse, while the range
 * checks sit in the getters, because the setters store what they are given.
 */
#include "app/ClientSettings.h"

#include <charconv>

#include "net/Protocol.h"

namespace zarn::app {

namespace {

// Accepts a text only if the whole of it is one number in the given base: "27" passes, while
// "27x", " 27", "+27" and a value too large for long all give nullopt.
std::optional<long> toNumber(const std::optional<std::string>& text, int base = 10) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    long value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value, base);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// A stored switch: "1"/"true" on, "0"/"false" off; anything else (or nothing) is the default.
bool toFlag(const std::optional<std::string>& text, bool fallback) {
    if (!text) {
        return fallback;
    }
    if (*text == "1" || *text == "true") {
        return true;
    }
    if (*text == "0" || *text == "false") {
        return false;
    }
    return fallback;
}

std::string_view geometryKey(RememberedWindow window) {
    switch (window) {
        case RememberedWindow::Table:
            return keys::kTableGeometry;
        case RememberedWindow::Lobby:
            return keys::kLobbyGeometry;
        case RememberedWindow::PartnerRack:
            return keys::kPartnerRackGeometry;
    }
    // Reached only by a value outside the enumeration, since the switch has a case for each
    // window.
    return keys::kTableGeometry;
}

}  // namespace

std::string ClientSettings::serverHost() const {
    const auto host = store_.text(keys::kServerHost);
    return host && !host->empty() ? *host : std::string(kDefaultServerHost);
}

std::uint16_t ClientSettings::serverPort() const {
    const auto port = toNumber(store_.text(keys::kServerPort));
    // The range is checked on the long, before the cast: 65563 would otherwise wrap to 27 and pass
    // for a real port.
    if (port && *port > 0 && *port <= 65535) {
        return static_cast<std::uint16_t>(*port);
    }
    return net::kGamePort;
}

std::string ClientSettings::webBaseAddress() const {
    auto base = store_.text(keys::kWebBase).value_or(std::string(kDefaultWebBase));
    if (base.empty()) {
        base = std::string(kDefaultWebBase);
    }
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

TokenAddends ClientSettings::tokenAddends() const {
    const auto text = store_.text(keys::kTokenAddends);
    // All or nothing: a wrong length or one unreadable pair gives the whole default, not a mix of
    // stored and default bytes.
    if (!text || text->size() != 8) {
        return kDefaultTokenAddends;
    }
    TokenAddends addends{};
    for (std::size_t i = 0; i < 4; ++i) {
        // Pairs are read from the left: in "0a141e28", i = 1 takes "14", which is 20, and the
        // addends become 10, 20, 30 and 40.
        const auto byte = toNumber(text->substr(2 * i, 2), 16);
        if (!byte) {
            return kDefaultTokenAddends;
        }
        addends[i] = static_cast<std::uint8_t>(*byte);
    }
    return addends;
}

int ClientSettings::characterNumber() const {
    // A value that names no picture (an old profile, a hand edit) is as good as none: the
    // start line would carry it and the server would refuse it.
    const auto number = toNumber(store_.text(keys::kCharacter));
    return number && *number >= 0 && *number < kCharacterCount ? static_cast<int>(*number)
                                                               : kDefaultCharacter;
}

void ClientSettings::setCharacterNumber(int number) {
    store_.setText(keys::kCharacter, std::to_string(number));
}

int ClientSettings::turnSeconds() const {
    const auto n = toNumber(store_.text(keys::kTurnSeconds));
    // Both limits are inclusive: 5 and 3600 are used as stored, 4 and 3601 give 90.
    return n && *n >= 5 && *n <= 3600 ? static_cast<int>(*n) : 90;
}

int ClientSettings::firstTurnExtraSeconds() const {
    const auto n = toNumber(store_.text(keys::kFirstTurnExtra));
    // Unlike the turn length, 0 is valid here and means no extra time.
    return n && *n >= 0 && *n <= 3600 ? static_cast<int>(*n) : 30;
}

bool ClientSettings::howToPlayShown() const {
    return toFlag(store_.text(keys::kHowToPlayShown), false);
}

void ClientSettings::setHowToPlayShown() {
    store_.setText(keys::kHowToPlayShown, "1");
}

bool ClientSettings::soundOn() const {
    return toFlag(store_.text(keys::kSound), true);
}
void ClientSettings::setSoundOn(bool on) {
    store_.setText(keys::kSound, on ? "1" : "0");
}
bool ClientSettings::turnAlertOn() const {
    return toFlag(store_.text(keys::kTurnAlert), true);
}
void ClientSettings::setTurnAlertOn(bool on) {
    store_.setText(keys::kTurnAlert, on ? "1" : "0");
}

std::string ClientSettings::windowGeometry(RememberedWindow window) const {
    return store_.text(geometryKey(window)).value_or(std::string());
}

void ClientSettings::setWindowGeometry(RememberedWindow window, std::string_view encoded) {
    store_.setText(geometryKey(window), encoded);
}

}  // namespace zarn::app
