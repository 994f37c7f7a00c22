#pragma once
// The login window (Form2): borderless, shaped by its background picture; the user name and
// password boxes, "Beni hatırla", and the four actions, which are drawn in the picture and found by
// where the picture is clicked. Below the actions a line tells how far the login has come.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "lobby/LoginFlow.h"
#include "lobby/LoginRegions.h"
#include "lobby/SecretStore.h"

namespace zarn::ui {

class Form1;

class Form2 final : public QDialog {
    Q_OBJECT
public:
    /// `secrets` keeps the remembered digest; without one the window uses the desktop's keychain,
    /// falling back to the settings file. Not owned.
    Form2(Form1& table, app::ClientSettings& settings, app::PromptPort& prompts, app::BrowserPort& browser,
          lobby::SecretStore* secrets = nullptr);
    ~Form2() override;

    /// Enables or disables the two boxes and "Bağlan" together.
    void SetLoginControlsEnabled(bool enabled);
    lobby::LoginFlow& flow() { return *flow_; }

    QLabel* Image1 = nullptr;        // the background picture; its clicks are the four actions
    QLineEdit* Edit1 = nullptr;      // user name
    QLineEdit* Edit2 = nullptr;      // password
    QCheckBox* CheckBox1 = nullptr;  // "Beni hatırla"
    // The four actions as see-through buttons over their places in the picture. The mouse goes
    // through them to the picture; the keyboard reaches them with Tab (a frame shows the focus)
    // and presses them with Enter or Space. BitBtn1's enabled state is the login action's.
    QPushButton* BitBtn1 = nullptr;  // "Bağlan"
    QPushButton* BitBtn3 = nullptr;  // "Oyunu Kapat"
    QPushButton* BitBtn2 = nullptr;  // "Yeni Kullanıcı Oluştur"
    QPushButton* Label3 = nullptr;   // "Son sürümü mü kullanıyorum?"
    /// "Sunucuya bağlanılıyor..." while the connection opens, "Giriş yapılıyor..." while the login
    /// line waits for its answer; empty otherwise. The window shows a busy cursor meanwhile.
    QLabel* StatusLabel = nullptr;

    void BitBtn1Click();  // Login
    void BitBtn3Click();  // close the program
    void BitBtn2Click();  // registration page
    void Label3Click();   // version notes page
    /// A click on the background picture at client position `at`.
    void Image1Click(QPoint at);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    void runAction(lobby::LoginAction action);
    void setStatus(const QString& text);

    Form1& table_;
    app::ClientSettings& settings_;
    app::PromptPort& prompts_;
    app::BrowserPort& browser_;
    std::unique_ptr<lobby::KeychainBackend> keychain_;
    std::unique_ptr<lobby::SecretStore> ownSecrets_;
    std::unique_ptr<lobby::LoginFlow> flow_;
    bool activated_ = false;           // the first-activation flag
    bool swallowNextRelease_ = false;  // the release that ends a double click
};

}  // namespace zarn::ui
