/*
 * Runs the real table logic against a host and a transcript that only record. A line given to
 * TableFixture::line() goes through the dispatcher into the logic, whose reactions can then be
 * read from `sent`, `sounds`, the counters and the transcript's `lines`. The host also holds the
 * name, character and start token that the logic asks for, so a test sets them there before
 * feeding the line that depends on them.
 */
#pragma once
// A table logic with scripted surroundings: the host records commands and effects, the
// transcript records notices as UTF-8 text.

#include <string>
#include <vector>

#include "chat/TranscriptPort.h"
#include "net/Cp1254.h"
#include "support/FakeNet.h"
#include "support/FakePorts.h"
#include "table/TableLogic.h"

namespace zarn::testing {

class RecordingTranscript final : public chat::TranscriptPort {
public:
    void AddChatLine(std::string_view t) override { lines.push_back("chat:" + text::utf8(t)); }
    void AddNotice(std::string_view t, int style) override {
        // Style 0 is recorded as the bare text and any other with its number in front: "abc" in
        // style 2 becomes "2:abc".
        lines.push_back((style == 0 ? "" : std::to_string(style) + ":") + text::utf8(t));
    }
    void AddSeparator() override { lines.push_back("----"); }
    void ClearTranscript() override { lines.push_back("(cleared)"); }
    // Gives an empty string when nothing is recorded yet, as back() on an empty vector is
    // undefined.
    std::string last() const { return lines.empty() ? std::string() : lines.back(); }
    std::vector<std::string> lines;
};

class FakeTableHost final : public table::TableHost {
public:
    bool sendCommand(const std::string& line) override {
        sent.push_back(line);
        return true;
    }
    void requestAndDiscard(const std::string& line, std::function<void()> done) override {
        sent.push_back(line);
        // The reply counts as arrived at once: `done` runs before this call returns, so the logic
        // continues inside its own request. The line shares `sent` with the plain commands, which
        // keeps the order of both.
        done();
    }
    void playSound(app::GameSound s) override { sounds.push_back(s); }
    void turnAlert() override { ++alerts; }
    void showLobby() override { ++lobbyShown; }
    void focusChatInput() override { ++focused; }
    void removeUserEntries(std::string_view name) override { removed.emplace_back(name); }
    void clearUserList() override { ++userListCleared; }
    void clearLastPrivateSender() override { ++privateSenderCleared; }
    void hideTableHeader() override { ++headerHidden; }
    void boardChanged() override { ++renders; }
    std::string ownName() const override { return name; }
    int characterNumber() const override { return character; }
    std::array<std::uint8_t, 4> startToken() const override { return token; }
    void setStartToken(const std::array<std::uint8_t, 4>& t) override { token = t; }

    std::string name = "ali";
    int character = 21;
    std::array<std::uint8_t, 4> token{};

    std::vector<std::string> sent;
    std::vector<app::GameSound> sounds;
    std::vector<std::string> removed;
    // Calls that carry no data are only counted, so their order relative to `sent` is not
    // recorded.
    int alerts = 0, lobbyShown = 0, focused = 0, userListCleared = 0, privateSenderCleared = 0,
        headerHidden = 0, renders = 0;
};

/// The table logic wired to fakes, fed real protocol lines through the real dispatcher. The user's
/// name, character and start token are the host's, as the session keeps them.
struct TableFixture {
    TableFixture() : logic(host, prompts, transcript, clock, {{0x1d, 0x53, 0x8b, 0xc7}}), dispatcher(logic) {}
    void line(const std::string& l) { dispatcher.dispatchLine(l); }

    // The order matters: the logic is built from the four fakes above it and the dispatcher from
    // the logic, so each must be declared after what it is given.
    FakeTableHost host;
    FakePrompts prompts;
    RecordingTranscript transcript;
    FakeClock clock;
    table::TableLogic logic;
    net::Dispatcher dispatcher;
    // These three are references into `host`, not copies: a change through either name is seen by
    // the logic, and a token set by the logic is seen here.
    std::string& ownName = host.name;
    std::array<std::uint8_t, 4>& token = host.token;
    int& character = host.character;
};

}  // namespace zarn::testing
