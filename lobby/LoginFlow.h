#pragma once
// The login action ("Bağlan") without its window: cleaning and checking the boxes, opening the
// connection, the login line and its reply, the remembered login and the StartToken.
//
// The window passes the box texts in and renders what the flow reports back. Nothing waits: the
// connection's events (connected, timed out, error) are passed in as they happen.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "net/Channel.h"

namespace zarn::lobby {

/// 25 lower-case letters shown in the password box in place of a remembered password.
inline constexpr std::string_view kRememberedPasswordPlaceholder = "zarnokeyhatirlananparolax";
static_assert(kRememberedPasswordPlaceholder.size() == 25);

/// What the flow needs from the window around it.
struct LoginView {
    std::function<void(bool enabled)> setControlsEnabled;       // SetLoginControlsEnabled
    std::function<void(const std::string& name)> loggedIn;      // close the window, set the caption
    std::function<void(const std::string& host, std::uint16_t port)> openConnection;
};

class LoginFlow {
public:
    LoginFlow(net::Channel& channel, app::ClientSettings& settings, app::PromptPort& prompts, LoginView view);

    struct Boxes {
        std::string name;      // Windows-1254 bytes
        std::string password;  // Windows-1254 bytes
    };

    /// The "Bağlan" action. Returns the normalized box texts, which the window puts back.
    Boxes Login(const Boxes& boxes, bool remember);

    /// Connection events while an attempt runs.
    void connected();
    void connectTimedOut();
    void connectionError();

    bool attemptRunning() const { return stage_ != Stage::Idle; }
    const std::array<std::uint8_t, 4>& StartToken() const { return startToken_; }
    std::array<std::uint8_t, 4>& StartToken() { return startToken_; }

    /// Prefill on first activation: the remembered name and the placeholder, if any.
    std::optional<Boxes> rememberedLogin() const;
    /// Unticking "Beni hatırla": forget the remembered values, the character number included.
    void forgetRememberedLogin();

private:
    enum class Stage { Idle, Connecting, AwaitingReply };
    void onReply(net::ReplyStatus status, const std::string& text);

    net::Channel& channel_;
    app::ClientSettings& settings_;
    app::PromptPort& prompts_;
    LoginView view_;

    Stage stage_ = Stage::Idle;
    std::string name_;
    std::string digest_;
    bool remember_ = false;
    bool usedPlaceholder_ = false;
    std::array<std::uint8_t, 4> startToken_{};
};

}  // namespace zarn::lobby
