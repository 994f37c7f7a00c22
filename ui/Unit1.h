#pragma once
// The table window (Form1): the program's main window. It owns the connection and shows the
// table; the other windows reach the connection through it.
//
// Controls keep their design names (Label4, Button1, ...) and sit at their design positions on a
// 1000 x 760 board surface, which stays centred when the window is larger (it is maximised).

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "app/ClientSession.h"
#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "net/Dispatcher.h"
#include "net/HandlerFanout.h"
#include "table/TableState.h"

namespace zarn::ui {

class ChatPanel;
class Form2;
class Form3;

class Form1 final : public QWidget, private net::MessageHandler {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1000;
    static constexpr int kDesignHeight = 760;

    Form1(app::ClientSettings& settings, app::PromptPort& prompts, app::SoundPort& sounds);
    ~Form1() override;

    /// The windows shown from the table window; set once, right after all seven are created.
    void setWindows(Form2* login, Form3* lobby);

    app::ClientSession& session() { return *session_; }
    /// Every dispatched line goes through here; the parts of the table window (game, chat,
    /// friends, votes) add their handlers once, at start.
    net::HandlerFanout& handlers() { return handlers_; }
    app::PromptPort& prompts() { return prompts_; }
    app::ClientSettings& settings() { return settings_; }
    table::TableState& state() { return state_; }
    /// OwnUserName: the normalized login name (Windows-1254).
    const std::string& OwnUserName() const { return ownUserName_; }
    void setOwnUserName(std::string name) { ownUserName_ = std::move(name); }

    /// PlayGameSound: plays one of the four sounds when "Sesli" is checked.
    void PlayGameSound(app::GameSound sound);
    /// Runs once, at the first activation: the login, then the lobby, then the board.
    void FirstActivation();
    bool firstActivationDone() const { return activated_; }

    /// Called when the board is first needed (after the first table is entered).
    std::function<void()> SetUpBoard;
    /// Called once at the first activation, before the login: pictures and sounds are loaded.
    std::function<void()> onFirstActivation;

    // The board surface and its controls, at their design positions.
    QWidget* Board = nullptr;
    QLabel* ShockwaveFlash1 = nullptr;  // the banner strip: a static picture
    QPushButton* Button1 = nullptr;     // "Başlat"
    QPushButton* Button2 = nullptr;     // "Kalk"
    QPushButton* Button3 = nullptr;     // "Çifte Git"
    QPushButton* Button6 = nullptr;     // "Göster"
    QLabel* Label1 = nullptr;           // "Masa Adı:"
    QLabel* Label2 = nullptr;
    QLabel* Label20 = nullptr;  // "Oyun Türü:"
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;  // "Kaçtan Düşülecek:"
    QLabel* Label23 = nullptr;
    QLabel* Label3 = nullptr;                // CentreCount
    std::array<QLabel*, 4> NameLabels{};     // Label4..Label7 by relative seat
    std::array<QLabel*, 4> RatingLabels{};   // Label8..Label11 by relative seat
    QGroupBox* GroupBox2 = nullptr;          // "Bu Oyundaki Puanlar"
    std::array<QLabel*, 4> ScoreNameLabels{};  // Label12..Label15
    std::array<QLabel*, 4> ScoreLabels{};      // Label16..Label19
    QCheckBox* CheckBox3 = nullptr;  // "Sıra bana geldiğinde uyar"
    QCheckBox* CheckBox5 = nullptr;  // "Sesli"
    QPushButton* BitBtn1 = nullptr;  // "Oylama..."
    std::array<QLabel*, 4> SeatPictures{};  // Image17, Image15, Image16, Image14 by relative seat
    ChatPanel* GroupBox1 = nullptr;  // "İletişim": transcript, chat input and user list
    QLineEdit* Edit1 = nullptr;      // the chat input (GroupBox1's)

    /// EnterTable, steps 1 to 9: the table window is set up for the table just entered.
    void EnterTable(const net::TableEntryReply& reply, const std::string& tableName);

signals:
    /// The user closed the window and the program is ending.
    void closing();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // MessageHandler: what the table window does with the lines it receives.
    std::string_view ownUserName() const override { return ownUserName_; }
    void onConnectionEnded(const net::ConnectionEnded& m) override;
    void onRejectedLine(std::string_view line, std::string_view reason) override;
    void focusChatInput() override;

    void buildBoard();
    void showLoginAgain(const QString& message);
    void EndConnection(char kind);

    app::ClientSettings& settings_;
    app::PromptPort& prompts_;
    app::SoundPort& sounds_;
    net::HandlerFanout handlers_;
    std::unique_ptr<app::ClientSession> session_;
    table::TableState state_;
    std::string ownUserName_;

    Form2* login_ = nullptr;
    Form3* lobby_ = nullptr;
    bool activated_ = false;     // the first-activation flag
    bool closeConfirmed_ = false;
    bool boardReady_ = false;
};

/// "Oyun devam ettiği sırada çıktığınız takdirde ..." — the question before closing during a game.
QString closeQuestionText();

}  // namespace zarn::ui
