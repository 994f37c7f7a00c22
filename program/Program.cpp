#include "program/Program.h"

#include "ui/ChatPanel.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/Unit5.h"
#include "ui/Unit6.h"
#include "ui/Unit7.h"
#include "ui/WindowLinks.h"

namespace zarn::program {

Program::Program(const QString& settingsFile)
    : store_(settingsFile.isEmpty() ? std::make_unique<platform::QtSettingsStore>()
                                    : std::make_unique<platform::QtSettingsStore>(settingsFile)),
      settings_(*store_) {
    // Boxes are window-modal over the table window, which is created first.
    prompts_ = std::make_unique<ui::QtPrompts>(nullptr);
    sounds_ = std::make_unique<ui::SoundBank>();
    // The remembered digest: in the desktop's keychain, one entry per settings profile (local play
    // keeps its own), or in the settings file where no keychain answers.
    keychain_ = std::make_unique<platform::QtKeychainBackend>(
        QStringLiteral("ZarnOkey"), QStringLiteral("password-digest ") + store_->fileName());
    secrets_ = std::make_unique<lobby::KeychainSecretStore>(*keychain_, *store_);
    client_ = std::make_unique<platform::ClientSession>(
        platform::ClientPorts{settings_, *prompts_, browser_, *sounds_, *secrets_});

    app::Session& session = client_->session();
    form1_ = std::make_unique<ui::Form1>(session);
    prompts_->setParentWidget(form1_.get());
    form2_ = new ui::Form2(session, form1_.get());
    form3_ = new ui::Form3(session, form1_.get());
    form4_ = new ui::Form4(form1_.get());
    form5_ = new ui::Form5(session, form1_.get());
    form6_ = new ui::Form6(session, form1_.get());
    form7_ = new ui::Form7(session, form1_.get());
    ui::linkTableWindows(*form1_, form4_, form6_, form7_);
    form1_->onFirstActivation = [this] {
        form6_->loadPictures();
        sounds_->load();
    };
    form1_->runSession = [this] { runSession(); };
}

Program::~Program() = default;

void Program::start() {
    form1_->show();
}

void Program::runSession() {
    // The login window runs modally; it returns with the connection open or not.
    form2_->exec();
    if (!session().connected()) {
        return;  // no login: the table window stays, without a board, until closed
    }
    form3_->exec();
    if (session().connected()) {
        form1_->SetUpBoard();
    }
}

}  // namespace zarn::program
