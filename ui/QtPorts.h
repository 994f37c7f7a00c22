#pragma once
// The real ports of the windows: message boxes, the browser and the four game sounds.

#include <QPointer>
#include <QSoundEffect>
#include <QWidget>

#include <array>
#include <memory>

#include "app/Ports.h"

namespace zarn::ui {

/// Window-modal boxes over `parent` that never block the caller.
class QtPrompts final : public app::PromptPort {
public:
    explicit QtPrompts(QWidget* parent) : parent_(parent) {}
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    void showMessage(std::string_view text, std::function<void()> closed = {}) override;
    void askYesNo(std::string_view caption, std::string_view text, std::function<void(bool)> answer) override;
    void askText(std::string_view caption, std::string_view prompt,
                 std::function<void(std::optional<std::string>)> answer) override;

private:
    QPointer<QWidget> parent_;
};

/// Opens http and https addresses with the desktop's browser; refuses everything else.
class QtBrowser final : public app::BrowserPort {
public:
    bool openUrl(std::string_view address) override;
    /// The rule itself, for tests: only absolute http and https addresses with a host.
    static bool isOpenable(std::string_view address);
};

/// The four WAV sounds from the program's resources, played with QSoundEffect. Without an audio
/// output it stays silent and creates no players at all (no error flood).
class SoundBank final : public app::SoundPort {
public:
    SoundBank();
    ~SoundBank() override;
    /// Loads the four sounds once; a sound that cannot be loaded stays silent.
    void load();
    void play(app::GameSound sound) override;

private:
    bool loaded_ = false;
    bool hasAudio_ = false;
    std::array<std::unique_ptr<QSoundEffect>, 4> effects_;
};

}  // namespace zarn::ui
