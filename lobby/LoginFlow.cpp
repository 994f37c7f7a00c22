#include "lobby/LoginFlow.h"

#include "app/Messages.h"
#include "lobby/PasswordDigest.h"
#include "net/TextRules.h"
#include "net/Protocol.h"

namespace zarn::lobby {

namespace {
// Texts for the message boxes, which take UTF-8.
constexpr std::string_view kBadName = "Kullanıcı adı geçersiz karakterler içeriyor!";
constexpr std::string_view kBadPassword = "Parola geçersiz karakterler içeriyor!";
constexpr std::string_view kRefused = "Kullanıcı adı ve/veya parola yanlış!";

// The login line. The name and the digest have passed the character check, so neither holds a
// blank or a line break. An empty name still goes out ("a", two blanks, the digest): the server
// refuses it as it refuses any unknown name.
std::string loginLine(const std::string& name, const std::string& digest) {
    if (const net::Command line = net::loginCommand(name, digest)) {
        return *line;
    }
    return "a " + name + " " + digest + "\n";
}
}  // namespace

LoginFlow::LoginFlow(net::Channel& channel, app::ClientSettings& settings, SecretStore& secrets,
                     app::PromptPort& prompts, LoginView view, StartToken& token)
    : channel_(channel),
      settings_(settings),
      secrets_(secrets),
      prompts_(prompts),
      view_(std::move(view)),
      startToken_(token) {}

LoginFlow::Boxes LoginFlow::Login(const Boxes& boxes) {
    Boxes cleaned{net::NormalizeInput(boxes.name), net::NormalizeInput(boxes.password)};
    if (stage_ != Stage::Idle) {
        return cleaned;
    }
    if (!net::IsAllowedText(cleaned.name)) {
        prompts_.showMessage(kBadName);
        return cleaned;
    }
    if (!net::IsAllowedText(cleaned.password)) {
        prompts_.showMessage(kBadPassword);
        return cleaned;
    }
    view_.setControlsEnabled(false);
    const std::uint64_t attempt = ++attempt_;
    stage_ = Stage::Connecting;
    connected_ = false;
    name_ = cleaned.name;
    usedPlaceholder_ = cleaned.password == kRememberedPasswordPlaceholder;
    if (usedPlaceholder_) {
        // The stored digest stands in for the password. One that could not travel on the login
        // line (the store was edited by hand) counts as none: the server then refuses the login.
        digestReady_ = false;
        digest_.clear();
        secrets_.readDigest([this, attempt](std::optional<std::string> stored) {
            if (attempt != attempt_ || stage_ != Stage::Connecting) {
                return;
            }
            digest_ = stored && net::IsAllowedText(*stored) ? *stored : std::string();
            digestReady_ = true;
            sendWhenReady();
        });
    } else {
        digest_ = PasswordDigest(cleaned.password);
        digestReady_ = true;
    }
    if (attempt == attempt_ && stage_ == Stage::Connecting) {
        view_.openConnection(settings_.serverHost(), settings_.serverPort());
    }
    return cleaned;
}

void LoginFlow::connected() {
    if (stage_ != Stage::Connecting) {
        return;
    }
    connected_ = true;
    sendWhenReady();
}

void LoginFlow::sendWhenReady() {
    if (stage_ != Stage::Connecting || !connected_ || !digestReady_) {
        return;
    }
    const bool sent =
        channel_.requestDirect(loginLine(name_, digest_),
                               [this, attempt = attempt_](net::ReplyStatus status, const std::string& text) {
                                   if (attempt == attempt_) {
                                       onReply(status, text);
                                   }
                               });
    if (!sent) {
        // The connection went away between its opening and the line: the attempt is over.
        channel_.close();
        endAttempt();
        prompts_.showMessage(app::messages::kConnectionError);
        return;
    }
    stage_ = Stage::AwaitingReply;
}

void LoginFlow::endAttempt() {
    stage_ = Stage::Idle;
    ++attempt_;
    view_.setControlsEnabled(true);
}

void LoginFlow::connectTimedOut() {
    if (stage_ == Stage::Idle) {
        return;
    }
    endAttempt();
}

void LoginFlow::connectionError() {
    // The error ends a running attempt at once, so a new attempt never races an old wait.
    if (stage_ != Stage::Idle) {
        endAttempt();
    } else {
        view_.setControlsEnabled(true);
    }
    prompts_.showMessage(app::messages::kConnectionError);
}

void LoginFlow::onReply(net::ReplyStatus status, const std::string& text) {
    endAttempt();
    if (status != net::ReplyStatus::Ok || text.empty()) {
        return;  // the connection went away; its own handler tells the user
    }
    const net::LoginReply reply = net::parseLoginReply(text);
    if (reply.refused) {
        channel_.close();
        prompts_.showMessage(kRefused);
        return;
    }
    if (!usedPlaceholder_ && view_.rememberTicked && view_.rememberTicked()) {
        settings_.store().setText(app::keys::kUserName, name_);
        secrets_.writeDigest(digest_);
    }
    for (std::size_t i = 0; i < startToken_.size(); ++i) {
        if (reply.tokenBytes[i]) {
            startToken_[i] = *reply.tokenBytes[i];
        }
    }
    view_.loggedIn(name_);
}

void LoginFlow::prefill(std::function<void(const Boxes&)> fill) {
    const auto name = settings_.store().text(app::keys::kUserName);
    if (!name || name->size() < 3) {
        return;
    }
    secrets_.readDigest([name = *name, fill = std::move(fill)](std::optional<std::string> digest) {
        if (digest && !digest->empty()) {
            fill(Boxes{name, std::string(kRememberedPasswordPlaceholder)});
        }
    });
}

void LoginFlow::forgetRememberedLogin() {
    settings_.store().remove(app::keys::kUserName);
    settings_.store().remove(app::keys::kCharacter);
    secrets_.removeDigest();
}

}  // namespace zarn::lobby
