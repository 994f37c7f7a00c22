#pragma once
// The small interfaces through which the client's logic reaches the outside world. The windows
// provide the real ones (app/Qt*.h); tests provide scripted fakes (tests/support/FakePorts.h).
// User-facing texts cross these interfaces as UTF-8.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

/// The four game sounds, named after the resources "SOUND1" to "SOUND4".
enum class GameSound {
    Deal = 1,       // a new hand is dealt to the user
    YourTurn = 2,   // the turn comes to the user
    Finish = 3,     // a player finishes the hand
    OtherTurn = 4,  // the turn passes to another player
};

class SoundPort {
public:
    virtual ~SoundPort() = default;
    /// Plays asynchronously, cutting off a sound still playing. Silent without an audio device.
    virtual void play(GameSound sound) = 0;
};

/// Message boxes, yes/no questions and text prompts. None of them blocks the caller: the answer
/// arrives through the callback, so a question raised while a line is handled never holds up the
/// lines after it.
class PromptPort {
public:
    virtual ~PromptPort() = default;
    /// An OK box ("ShowMessage"); `closed` runs when the user has dismissed it.
    virtual void showMessage(std::string_view text, std::function<void()> closed = {}) = 0;
    /// A Yes/No box with the given caption ("Onaylayınız", "Oy Verin").
    virtual void askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) = 0;
    /// An input box; nullopt when cancelled.
    virtual void askText(std::string_view caption, std::string_view prompt,
                         std::function<void(std::optional<std::string>)> answer) = 0;
};

/// Opens web pages in the user's browser. Only http and https addresses are opened.
class BrowserPort {
public:
    virtual ~BrowserPort() = default;
    /// Returns false when the address was refused or could not be handed to a browser.
    virtual bool openUrl(std::string_view address) = 0;
};

/// The program's stored values ("the registry"): keys "i", "k", "a" and the connection settings.
class SettingsPort {
public:
    virtual ~SettingsPort() = default;
    virtual std::optional<std::string> text(std::string_view key) const = 0;
    virtual void setText(std::string_view key, std::string_view value) = 0;
    virtual void remove(std::string_view key) = 0;
};

}  // namespace zarn::app
