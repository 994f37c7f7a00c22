#include "lobby/LoginFlow.h"

#include "app/Messages.h"
#include "lobby/PasswordDigest.h"
#include "lobby/TextRules.h"
#include "net/Protocol.h"

namespace zarn::lobby {

namespace {
constexpr std::string_view kBadName = "Kullanıcı adı geçersiz karakterler içeriyor!";
constexpr std::string_view kBadPassword = "Parola geçersiz karakterler içeriyor!";
constexpr std::string_view kRefused = "Kullanıcı adı ve/veya parola yanlış!";
}  // namespace

LoginFlow::LoginFlow(net::Channel& channel, app::ClientSettings& settings, app::PromptPort& prompts,
                     LoginView view)
    : channel_(channel), settings_(settings), prompts_(prompts), view_(std::move(view)) {}

LoginFlow::Boxes LoginFlow::Login(const Boxes& boxes, bool remember) {
    Boxes cleaned{NormalizeInput(boxes.name), NormalizeInput(boxes.password)};
    // One attempt at a time: a second one while the first still runs sends nothing.
    if (stage_ != Stage::Idle) {
        return cleaned;
    }
    if (!IsAllowedText(cleaned.name)) {
        prompts_.showMessage(kBadName);
        return cleaned;
    }
    if (!IsAllowedText(cleaned.password)) {
        prompts_.showMessage(kBadPassword);
        return cleaned;
    }
    view_.setControlsEnabled(false);
    name_ = cleaned.name;
    remember_ = remember;
    usedPlaceholder_ = cleaned.password == kRememberedPasswordPlaceholder;
    if (usedPlaceholder_) {
        digest_ = settings_.store().text(app::keys::kPasswordDigest).value_or(std::string());
    } else {
        digest_ = PasswordDigest(cleaned.password);
    }
    stage_ = Stage::Connecting;
    view_.openConnection(settings_.serverHost(), settings_.serverPort());
    return cleaned;
}

void LoginFlow::connected() {
    if (stage_ != Stage::Connecting) {
        return;
    }
    const net::Command line = net::loginCommand(name_, digest_);
    if (!line || !channel_.requestDirect(*line, [this](net::ReplyStatus s, const std::string& t) { onReply(s, t); })) {
        stage_ = Stage::Idle;
        channel_.close();
        view_.setControlsEnabled(true);
        prompts_.showMessage(app::messages::kConnectionError);
        return;
    }
    stage_ = Stage::AwaitingReply;
}

void LoginFlow::connectTimedOut() {
    if (stage_ == Stage::Idle) {
        return;
    }
    stage_ = Stage::Idle;
    view_.setControlsEnabled(true);
}

void LoginFlow::connectionError() {
    // The error ends this attempt at once, so a new attempt never races an old wait.
    if (stage_ == Stage::Idle) {
        return;
    }
    stage_ = Stage::Idle;
    view_.setControlsEnabled(true);
    prompts_.showMessage(app::messages::kConnectionError);
}

void LoginFlow::onReply(net::ReplyStatus status, const std::string& text) {
    stage_ = Stage::Idle;
    view_.setControlsEnabled(true);
    if (status != net::ReplyStatus::Ok || text.empty()) {
        return;  // the connection went away; its own handler tells the user
    }
    const net::LoginReply reply = net::parseLoginReply(text);
    if (reply.refused) {
        channel_.close();
        prompts_.showMessage(kRefused);
        return;
    }
    if (remember_ && !usedPlaceholder_) {
        settings_.store().setText(app::keys::kUserName, name_);
        settings_.store().setText(app::keys::kPasswordDigest, digest_);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        if (reply.tokenBytes[i]) {
            startToken_[i] = *reply.tokenBytes[i];
        }
    }
    view_.loggedIn(name_);
}

std::optional<LoginFlow::Boxes> LoginFlow::rememberedLogin() const {
    const auto name = settings_.store().text(app::keys::kUserName);
    const auto digest = settings_.store().text(app::keys::kPasswordDigest);
    if (!name || name->size() < 3 || !digest || digest->empty()) {
        return std::nullopt;
    }
    return Boxes{*name, std::string(kRememberedPasswordPlaceholder)};
}

void LoginFlow::forgetRememberedLogin() {
    settings_.store().remove(app::keys::kUserName);
    settings_.store().remove(app::keys::kPasswordDigest);
    settings_.store().remove(app::keys::kCharacter);
}

}  // namespace zarn::lobby
