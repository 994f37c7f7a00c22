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

#include "app/Session.h"
#include "lobby/LoginRegions.h"

namespace zarn::ui {

class Form2 final : public QDialog, private app::SessionObserver {
    Q_OBJECT
public:
    /// The login of `session`, modal over `parent` (the table window).
    Form2(app::Session& session, QWidget* parent);
    ~Form2() override;

    /// Enables or disables the two boxes and "Bağlan" together.
    void SetLoginControlsEnabled(bool enabled);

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
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // SessionObserver
    void loginControlsEnabled(bool enabled) override { SetLoginControlsEnabled(enabled); }
    void loginStatusChanged() override;
    void loggedIn() override { accept(); }
    void loginWanted() override;

    void buildControls();
    void runAction(lobby::LoginAction action);
    void setStatus(const QString& text);

    app::Session& session_;
    bool activated_ = false;           // the first-activation flag
    bool swallowNextRelease_ = false;  // the release that ends a double click
};

}  // namespace zarn::ui
