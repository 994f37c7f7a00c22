#pragma once
// The program: its ports, its session and its seven windows, created once, in order, and kept for
// the run. This is the top of the client: nothing includes it but main and the whole-program test.

#include <QString>

#include <memory>

#include "app/ClientSettings.h"
#include "app/Session.h"
#include "platform/ClientSession.h"
#include "platform/QtKeychainBackend.h"
#include "platform/QtSettingsStore.h"
#include "ui/QtPorts.h"

namespace zarn::ui {
class Form1;
class Form2;
class Form3;
class Form4;
class Form5;
class Form6;
class Form7;
}  // namespace zarn::ui

namespace zarn::program {

class Program {
public:
    /// `settingsFile`: an INI profile of its own; empty for the user's own settings.
    explicit Program(const QString& settingsFile = QString());
    ~Program();

    app::Session& session() { return client_->session(); }
    ui::Form1& table() { return *form1_; }
    ui::Form2& login() { return *form2_; }
    ui::Form3& lobby() { return *form3_; }
    ui::Form4& smileyPicker() { return *form4_; }
    ui::Form5& partnerRack() { return *form5_; }
    ui::Form6& characterPicker() { return *form6_; }
    ui::Form7& vote() { return *form7_; }
    app::ClientSettings& settings() { return settings_; }

    /// Shows the table window; its first activation runs the login.
    void start();

private:
    /// The login, then the lobby, then the board, as the table window's first activation runs them.
    void runSession();

    std::unique_ptr<platform::QtSettingsStore> store_;
    app::ClientSettings settings_;
    ui::QtBrowser browser_;
    std::unique_ptr<ui::SoundBank> sounds_;
    std::unique_ptr<ui::QtPrompts> prompts_;
    std::unique_ptr<platform::QtKeychainBackend> keychain_;
    std::unique_ptr<lobby::KeychainSecretStore> secrets_;
    std::unique_ptr<platform::ClientSession> client_;

    std::unique_ptr<ui::Form1> form1_;
    ui::Form2* form2_ = nullptr;  // owned by the table window as its children
    ui::Form3* form3_ = nullptr;
    ui::Form4* form4_ = nullptr;
    ui::Form5* form5_ = nullptr;
    ui::Form6* form6_ = nullptr;
    ui::Form7* form7_ = nullptr;
};

}  // namespace zarn::program
