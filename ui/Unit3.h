#pragma once
// The lobby window (Form3): the table list with its listing kinds and filter, table creation, and
// the friend list. The requests themselves run in the session's lobby::Lobby and lobby::Friends;
// this window binds its controls to them.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/Session.h"

namespace zarn::ui {

class Form3 final : public QDialog, private app::SessionObserver {
    Q_OBJECT
public:
    /// The lobby of `session`, modal over `parent` (the table window).
    Form3(app::Session& session, QWidget* parent);
    ~Form3() override;

    bool AllowLobbyClose() const { return allowLobbyClose_; }

    // "Bu Masalardan Birine Katıl"
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;        // "Listeleme Türü"
    QCheckBox* CheckBox5 = nullptr;        // "Sadece puanımın yettiği masaları göster"
    QRadioButton* RadioButton1 = nullptr;  // kind 1
    QRadioButton* RadioButton2 = nullptr;  // kind 2
    QRadioButton* RadioButton7 = nullptr;  // kind 5
    QRadioButton* RadioButton3 = nullptr;  // kind 3
    QRadioButton* RadioButton6 = nullptr;  // kind 4
    QPushButton* BitBtn1 = nullptr;        // "Listele"
    QLineEdit* Edit4 = nullptr;            // "Süz:"
    QListWidget* ListBox1 = nullptr;       // the tables
    QPushButton* BitBtn4 = nullptr;        // "Seçtiğim Masaya Otur"

    // "Veya Kendi Masanızı Oluşturun"
    QGroupBox* GroupBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;      // "Masamın Adı:"
    QComboBox* ComboBox2 = nullptr;  // "Kaçtan Düşülecek:"
    QComboBox* ComboBox1 = nullptr;  // "Tür:"
    QCheckBox* CheckBox2 = nullptr;  // partners may show their racks
    QCheckBox* CheckBox4 = nullptr;  // "En az"
    QLineEdit* Edit5 = nullptr;      // the minimum points
    QCheckBox* CheckBox3 = nullptr;  // gold members only
    QCheckBox* CheckBox1 = nullptr;  // "Masaya parola koy"
    QLabel* Label5 = nullptr;        // "Parola:"
    QLineEdit* Edit2 = nullptr;
    QLabel* Label6 = nullptr;  // "Parola Tekrar:"
    QLineEdit* Edit3 = nullptr;
    QPushButton* BitBtn2 = nullptr;  // "Masayı Oluştur Ve Otur"

    // "Arkadaşlarım Ne Alemde?"
    QGroupBox* GroupBox4 = nullptr;
    QGroupBox* GroupBox5 = nullptr;        // "Listeleme Türü"
    QRadioButton* RadioButton4 = nullptr;  // "Tümünü listele"
    QRadioButton* RadioButton5 = nullptr;  // "Şu an masalarda olanları listele"
    QPushButton* BitBtn5 = nullptr;        // "Listele"
    QListWidget* ListBox2 = nullptr;       // the friends
    QMenu* PopupMenu1 = nullptr;
    QAction* MasasnaOtur1 = nullptr;         // "Masasına Otur" (default item)
    QAction* ArkadaListemdenSil1 = nullptr;  // "Arkadaş Listemden Sil"
    QAction* ProfiliniGster1 = nullptr;      // "Profilini Göster"

    QPushButton* BitBtn3 = nullptr;  // "Oyunu Kapat"

    void BitBtn1Click();    // list the tables
    void Edit4Enter();      // filter the tables
    void BitBtn4Click();    // join the selected table
    void CheckBox1Click();  // the password switch
    void BitBtn2Click();    // create a table and sit down
    void BitBtn5Click();    // list the friends
    void MasasnaOtur1Click();
    void ArkadaListemdenSil1Click();
    void ProfiliniGster1Click();
    /// "Oyunu Kapat": closes the connection and ends the program at once.
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // SessionObserver
    void lobbyBusyChanged() override { setBusy(session_.lobby().busy()); }
    void tablesChanged() override { showTables(); }
    void friendsChanged() override { showFriends(); }
    void lobbyWanted() override;
    void tableEntered() override;

    void buildTableList();
    void buildCreation();
    void buildFriends();
    void kindChosen(QRadioButton* kind);
    void showTables();
    void showFriends();
    void setBusy(bool busy);
    std::string selectedFriendLine() const;
    /// Enter in `control` runs `action`; the key itself is swallowed.
    void enterRuns(QWidget* control, std::function<void()> action);

    app::Session& session_;
    std::array<QRadioButton*, 5> kinds_{};  // from top to bottom
    bool allowLobbyClose_ = false;          // AllowLobbyClose
    std::vector<std::pair<QWidget*, std::function<void()>>> enterActions_;
};

}  // namespace zarn::ui
