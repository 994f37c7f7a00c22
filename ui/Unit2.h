#pragma once
// The login window (Form2): borderless, shaped by its background picture; the user name and
// password boxes, "Beni hatırla", and the four actions at their places on the picture.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "lobby/LoginFlow.h"

namespace zarn::ui {

class Form1;

class Form2 final : public QDialog {
    Q_OBJECT
public:
    Form2(Form1& table, app::ClientSettings& settings, app::PromptPort& prompts, app::BrowserPort& browser);
    ~Form2() override;

    void SetLoginControlsEnabled(bool enabled);
    lobby::LoginFlow& flow() { return *flow_; }

    QLabel* Image1 = nullptr;       // the background picture
    QLineEdit* Edit1 = nullptr;     // user name
    QLineEdit* Edit2 = nullptr;     // password
    QCheckBox* CheckBox1 = nullptr; // "Beni hatırla"
    QPushButton* BitBtn1 = nullptr; // "Bağlan"
    QPushButton* BitBtn3 = nullptr; // "Oyunu Kapat"
    QPushButton* BitBtn2 = nullptr; // "Yeni Kullanıcı Oluştur"
    QPushButton* Label3 = nullptr;  // "Son sürümü mü kullanıyorum?"

    void BitBtn1Click();  // Login
    void BitBtn3Click();  // close the program
    void BitBtn2Click();  // registration page
    void Label3Click();   // version notes page

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override;

private:
    Form1& table_;
    app::ClientSettings& settings_;
    app::PromptPort& prompts_;
    app::BrowserPort& browser_;
    std::unique_ptr<lobby::LoginFlow> flow_;
    bool activated_ = false;
};

}  // namespace zarn::ui
