#pragma once
// The login action ("Bağlan") without its window: cleaning and checking the boxes, opening the
// connection, the login line and its reply, the remembered login and the StartToken.
//
// The window passes the box texts in and renders what the flow reports back. Nothing waits: the
// connection's events (connected, timed out, error) and the secret store's answers are passed in
// as they happen. At most one attempt runs at a time, so one connection carries at most one login
// line and its reply is read once.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "lobby/SecretStore.h"
#include "net/Channel.h"

namespace zarn::lobby {

/// 25 lower-case letters shown in the password box in place of a remembered password.
inline constexpr std::string_view kRememberedPasswordPlaceholder = "zarnokeyhatirlananparolax";
static_assert(kRememberedPasswordPlaceholder.size() == 25);

/// StartToken: four bytes the login reply gives; every start advances them (table/TableLogic).
using StartToken = std::array<std::uint8_t, 4>;

/// What the flow needs from the session around it.
struct LoginView {
    std::function<void(bool enabled)> setControlsEnabled;  // SetLoginControlsEnabled
    std::function<bool()> rememberTicked;                  // "Beni hatırla", read on success
    std::function<void(const std::string& host, std::uint16_t port)> openConnection;
    /// Success: the normalized user name; the login window closes and the caption names the user.
    std::function<void(const std::string& name)> loggedIn;
};

class LoginFlow {
public:
    /// A successful login writes the reply's token bytes into `token` (owned by the caller).
    LoginFlow(net::Channel& channel, app::ClientSettings& settings, SecretStore& secrets,
              app::PromptPort& prompts, LoginView view, StartToken& token);

    /// The two boxes' texts (Windows-1254 bytes).
    struct Boxes {
        std::string name;
        std::string password;
        bool operator==(const Boxes&) const = default;
    };

    /// The "Bağlan" action. Returns the normalized box texts, which the window puts back. While an
    /// attempt runs, a new one only normalizes the boxes.
    Boxes Login(const Boxes& boxes);

    /// Connection events while an attempt runs.
    void connected();
    void connectTimedOut();
    /// A socket error while the login window is up: ends the attempt, enables the controls and
    /// shows "Bağlantı hatası oluştu!".
    void connectionError();

    bool attemptRunning() const { return stage_ != Stage::Idle; }

    /// Prefill on first activation: when a name of at least 3 characters and a digest are
    /// remembered, `fill` gets the name and the placeholder (perhaps later: the keychain answers
    /// asynchronously).
    void prefill(std::function<void(const Boxes&)> fill);
    /// Unticking "Beni hatırla": forget the remembered name, digest and character number.
    void forgetRememberedLogin();

private:
    enum class Stage { Idle, Connecting, AwaitingReply };
    void sendWhenReady();
    void endAttempt();
    void onReply(net::ReplyStatus status, const std::string& text);

    net::Channel& channel_;
    app::ClientSettings& settings_;
    SecretStore& secrets_;
    app::PromptPort& prompts_;
    LoginView view_;

    Stage stage_ = Stage::Idle;
    std::uint64_t attempt_ = 0;  // numbers the attempts, so a late answer of an old one is dropped
    bool connected_ = false;
    bool digestReady_ = false;
    std::string name_;
    std::string digest_;
    bool usedPlaceholder_ = false;
    StartToken& startToken_;
};

}  // namespace zarn::lobby
