#pragma once
// The table window (Form1): the program's main window. It owns the connection and shows the
// table; the other windows reach the connection through it.
//
// Controls keep their design names (Label4, Button1, ...) and sit at their design positions on a
// 1000 x 760 board surface. The board is zoomed as a whole to the window (fit, centred, aspect
// kept), so it fits a laptop screen and fills a large one; its pictures, labels and mouse keep
// these logical coordinates at every zoom and screen scale.

#include <QCheckBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "app/ClientSession.h"
#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "net/Dispatcher.h"
#include "net/HandlerFanout.h"
#include "table/TableLogic.h"
#include "table/TableState.h"

namespace zarn::ui {

class ChatPanel;
class TurnClock;
class HandEndPanel;
class HowToPlay;
class TileSlide;
class ScoreSheet;
class Form2;
class Form3;
class Form5;

class Form1 final : public QWidget, private net::MessageHandler, private table::TableHost {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1000;
    static constexpr int kDesignHeight = 760;
    /// The smallest zoom the window can be made to show.
    static constexpr double kMinimumZoom = 0.5;

    /// `transport` and `clock` replace the real socket and clock (tests); not owned.
    Form1(app::ClientSettings& settings, app::PromptPort& prompts, app::SoundPort& sounds,
          net::Transport* transport = nullptr, const net::Clock* clock = nullptr);
    ~Form1() override;

    /// The windows shown from the table window; set once, right after all seven are created.
    void setWindows(Form2* login, Form3* lobby, Form5* partnerRack);

    app::ClientSession& session() { return *session_; }
    /// Every dispatched line goes through here; the parts of the table window (game, chat,
    /// friends, votes) add their handlers once, at start.
    net::HandlerFanout& handlers() { return handlers_; }
    app::PromptPort& prompts() { return prompts_; }
    app::ClientSettings& settings() { return settings_; }
    table::TableState& state() { return table_->state(); }
    table::TableLogic& table() { return *table_; }
    /// EndGame: the game is over; `notice` (Windows-1254) goes into the transcript.
    void EndGame(std::string_view notice);
    /// Shows the table logic's state on the board: labels, markers and every tile picture.
    void renderBoard();
    /// The board's zoom in the window: the largest that shows all of it.
    double zoom() const { return zoom_; }
    /// A board point (logical coordinates) in window coordinates, and back.
    QPoint boardToWindow(QPoint boardPoint) const;
    QPoint windowToBoard(QPoint windowPoint) const;
    /// Raises the window and asks for the user's attention (a taskbar flash) without taking the
    /// keyboard from another window or program.
    void bringToFront();
    /// OwnUserName: the normalized login name (Windows-1254).
    const std::string& OwnUserName() const { return ownUserName_; }
    void setOwnUserName(std::string name) { ownUserName_ = std::move(name); }

    /// PlayGameSound: plays one of the four sounds when "Sesli" is checked.
    void PlayGameSound(app::GameSound sound);
    /// Runs once, at the first activation: the login, then the lobby, then the board.
    void FirstActivation();
    bool firstActivationDone() const { return activated_; }

    /// SetUpBoard: creates the tile pictures of the table window and the partner rack window,
    /// once, when the first table is entered.
    void SetUpBoard();
    /// Called once at the first activation, before the login: pictures and sounds are loaded.
    std::function<void()> onFirstActivation;

    // The board surface and its controls, at their design positions. The view shows it zoomed.
    QGraphicsView* View = nullptr;
    QWidget* Board = nullptr;
    QLabel* ShockwaveFlash1 = nullptr;  // the banner strip: a static picture
    QPushButton* Button1 = nullptr;     // "Başlat"
    // "Seri Diz" and "Çift Diz": the rack laid out by groups or by pairs, in one click.
    QPushButton* ArrangeGroupsButton = nullptr;
    QPushButton* ArrangePairsButton = nullptr;
    QPushButton* Button2 = nullptr;     // "Kalk"
    QPushButton* Button3 = nullptr;     // "Çifte Git"
    QPushButton* Button6 = nullptr;     // "Göster"
    QLabel* Label1 = nullptr;           // "Masa Adı:"
    QLabel* Label2 = nullptr;
    QLabel* Label20 = nullptr;  // "Oyun Türü:"
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;  // "Kaçtan Düşülecek:"
    QLabel* Label23 = nullptr;
    QLabel* Label3 = nullptr;                  // CentreCount
    std::array<QLabel*, 4> NameLabels{};       // Label4..Label7 by relative seat
    std::array<QLabel*, 4> RatingLabels{};     // Label8..Label11 by relative seat
    QGroupBox* GroupBox2 = nullptr;            // "Bu Oyundaki Puanlar"
    std::array<QLabel*, 4> ScoreNameLabels{};  // Label12..Label15
    std::array<QLabel*, 4> ScoreLabels{};      // Label16..Label19
    QCheckBox* CheckBox3 = nullptr;            // "Sıra bana geldiğinde uyar"
    QCheckBox* CheckBox5 = nullptr;            // "Sesli"
    QPushButton* BitBtn1 = nullptr;            // "Oylama..."
    std::array<QLabel*, 4> SeatPictures{};     // Image17, Image15, Image16, Image14 by relative seat
    QLabel* Image5 = nullptr;                  // the user's rack
    QLabel* Image2 = nullptr;                  // the opposite player's rack, edge-on
    QLabel* Image3 = nullptr;                  // the left neighbour's rack, edge-on
    QLabel* Image4 = nullptr;                  // the right neighbour's rack, edge-on
    QLabel* Image6 = nullptr;                  // indicator frame
    QLabel* Image7 = nullptr;                  // frame under the centre pile
    QLabel* Image8 = nullptr;                  // opposite player's pile frame
    QLabel* Image9 = nullptr;                  // left neighbour's pile frame
    QLabel* Image10 = nullptr;                 // the user's pile frame
    QLabel* Image11 = nullptr;                 // right neighbour's pile frame
    QLabel* Image12 = nullptr;                 // the centre pile's top picture, dragged to draw
    QLabel* Image13 = nullptr;                 // the centre pile's fixed picture
    std::array<QLabel*, 4> Shapes{};           // Shape1..Shape4: turn markers by relative seat
    TurnClock* Clock1 = nullptr;               // the running turn's time, beside its marker
    QLabel* OkeyLabel = nullptr;               // "Okey: kırmızı 10", under the indicator
    HandEndPanel* HandPanel = nullptr;         // the end of a hand, told beside the board
    // While a tile is dragged, the places where dropping it does something light up: the own
    // pile, the centre (a finish), the indicator (a show) and the rack (a draw or a take).
    QLabel* DropOwnPile = nullptr;
    QLabel* DropCentre = nullptr;
    QLabel* DropIndicator = nullptr;
    QLabel* DropRack = nullptr;
    ScoreSheet* Sheet = nullptr;              // the game's hands, opened from the panel
    HowToPlay* Help = nullptr;                // "Nasıl Oynanır": F1, and once by itself
    std::array<QLabel*, 106> TilePictures{};  // one per tile record, created by SetUpBoard
    ChatPanel* GroupBox1 = nullptr;           // "İletişim": transcript, chat input and user list
    QLineEdit* Edit1 = nullptr;               // the chat input (GroupBox1's)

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
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // MessageHandler: what the table window does with the lines it receives.
    std::string_view ownUserName() const override { return ownUserName_; }
    void onConnectionEnded(const net::ConnectionEnded& m) override;
    void onRejectedLine(std::string_view line, std::string_view reason) override;
    void focusChatInput() override;

    // TableHost: what the table logic asks of the window.
    bool sendCommand(const std::string& line) override;
    void requestAndDiscard(const std::string& line, std::function<void()> done) override;
    void playSound(app::GameSound sound) override { PlayGameSound(sound); }
    void turnAlert() override;
    void showLobby() override;
    void removeUserEntries(std::string_view name) override;
    void clearUserList() override;
    void clearLastPrivateSender() override;
    void hideTableHeader() override;
    void boardChanged() override { renderBoard(); }
    void clearSeatPicture(int relativeSeat) override;

    void buildBoard();
    void arrangeRack(rules::ArrangeKind kind);
    void boardMouse(QEvent* e);
    bool boardToolTip(QEvent* e);
    void fitBoard();
    void updateTurnClock();
    void showLoginAgain(const QString& message);
    void EndConnection(net::EndKind kind);

    app::ClientSettings& settings_;
    app::PromptPort& prompts_;
    app::SoundPort& sounds_;
    net::HandlerFanout handlers_;
    std::unique_ptr<app::ClientSession> session_;
    net::SteadyClock clock_;
    std::unique_ptr<table::TableLogic> table_;
    std::string ownUserName_;
    std::array<std::uint64_t, 106> renderedRaise_{};
    TileSlide* slide_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsProxyWidget* boardItem_ = nullptr;
    double zoom_ = 1.0;
    const net::Clock* tableClock_ = nullptr;
    QTimer* clockTick_ = nullptr;
    std::uint32_t warnedTurn_ = 0;
    int handEndsSeen_ = 0;
    bool dropTargetsShown_ = false;  // the drop places were worked out for the running drag  // the turn
                                     // whose last-seconds warning has sounded

    Form2* login_ = nullptr;
    Form3* lobby_ = nullptr;
    Form5* partnerRack_ = nullptr;
    int partnerShowsSeen_ = 0;
    bool activated_ = false;  // the first-activation flag
    bool closeConfirmed_ = false;
    bool boardReady_ = false;
    bool geometryRestored_ = false;  // a stored geometry replaces the first maximising
    bool followsScreen_ = false;     // re-renders the tiles when the window changes screens
};

/// "Oyun devam ettiği sırada çıktığınız takdirde ..." — the question before closing during a game.
QString closeQuestionText();

/// Tile picture `picture` (0..53) for a surface of the given device pixel ratio. At a fractional
/// ratio the 40 x 50 picture is scaled smoothly to the device pixels once, so Qt does not stretch
/// it unevenly with every paint; at whole ratios the shipped picture is used as it is.
const QPixmap& tilePicture(int picture, qreal devicePixelRatio);
/// The same picture with the okey's mark, a small gold star in its upper right corner.
const QPixmap& markedTilePicture(int picture, qreal devicePixelRatio);

}  // namespace zarn::ui
