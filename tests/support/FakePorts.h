/*
 * Replaces the client's ports with objects that a test fills beforehand and reads afterwards.
 * Prompts take their answers from queues, one for each question. A yes-no question that finds its
 * queue empty leaves its callback in `pendingAnswers`, and a message leaves its closing callback
 * in `pendingClosed`, for the test to call when it wants the box to close.
 */
#pragma once
// Scripted stand-ins for the client's ports: settings in memory, prompts that record what they
// were asked and answer from a script, a browser and sounds that only record.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/Ports.h"

namespace zarn::testing {

class FakeSettings final : public app::SettingsPort {
public:
    std::optional<std::string> text(std::string_view key) const override {
        // A missing key gives nullopt, while a key stored with empty text gives an empty string,
        // so the two stay distinct.
        const auto it = values.find(std::string(key));
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void setText(std::string_view key, std::string_view value) override { values[std::string(key)] = value; }
    void remove(std::string_view key) override { values.erase(std::string(key)); }
    std::map<std::string, std::string> values;
};

class FakePrompts final : public app::PromptPort {
public:
    void showMessage(std::string_view text, std::function<void()> closed) override {
        messages.emplace_back(text);
        // An empty function is not kept, since calling it later would throw.
        if (closed) {
            pendingClosed.push_back(std::move(closed));
        }
    }
    void askYesNo(std::string_view caption, std::string_view text, std::function<void(bool)> answer) override {
        questions.push_back(std::string(caption) + "|" + std::string(text));
        if (!yesNoAnswers.empty()) {
            // Popped before the callback runs, because that may ask the next question: with true
            // and false queued, a question asked from inside the first answer gets false.
            const bool yes = yesNoAnswers.front();
            yesNoAnswers.pop_front();
            answer(yes);
        } else {
            pendingAnswers.push_back(std::move(answer));
        }
    }
    void askText(std::string_view caption, std::string_view prompt,
                 std::function<void(std::optional<std::string>)> answer) override {
        questions.push_back(std::string(caption) + "|" + std::string(prompt));
        // Unlike askYesNo(), this does not wait for the test: with no answer queued the reply
        // stays nullopt, the same as a cancelled box.
        std::optional<std::string> reply;
        if (!textAnswers.empty()) {
            reply = textAnswers.front();
            textAnswers.pop_front();
        }
        answer(reply);
    }

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::deque<bool> yesNoAnswers;                      // answered at once, in order
    std::deque<std::optional<std::string>> textAnswers; // answered at once; nullopt cancels
    std::vector<std::function<void(bool)>> pendingAnswers;
    std::vector<std::function<void()>> pendingClosed;
};

class FakeBrowser final : public app::BrowserPort {
public:
    bool openUrl(std::string_view address) override {
        opened.emplace_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

class FakeSounds final : public app::SoundPort {
public:
    void play(app::GameSound sound) override { played.push_back(sound); }
    std::vector<app::GameSound> played;
};

}  // namespace zarn::testing
