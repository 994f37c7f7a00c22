#pragma once
// The table window (Form1): the program's main window. It shows the session's table: its controls
// call the session's operations, and it renders the board whenever the session says it changed.
//
// Controls keep their design names (Label4, Button1, ...) and sit at their design positions on a
// 1000 x 760 board surface. The board is zoomed as a whole to the window (fit, centred, aspect
// kept), so it fits a laptop screen and fills a large one; its pictures, labels and mouse keep
// these logical coordinates at every zoom and screen scale. Building and drawing the board is in
// ui/Unit1Board.cpp.

#include <QCheckBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

#include "app/Session.h"

namespace zarn::ui {

class ChatPanel;
class TurnClock;
class HandEndPanel;
class HowToPlay;
class TileSlide;
class ScoreSheet;

class Form1 final : public QWidget, private app::SessionObserver {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1000;
    static constexpr int kDesignHeight = 760;
    /// The smallest zoom the window can be made to show.
    static constexpr double kMinimumZoom = 0.5;

    explicit Form1(app::Session& session);
    ~Form1() override;

    app::Session& session() { return session_; }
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

    /// PlayGameSound: plays one of the four sounds when "Sesli" is checked.
    void PlayGameSound(app::GameSound sound) { session_.PlayGameSound(sound); }
    /// Runs once, at the first activation: `onFirstActivation`, the window maximised unless its
    /// place was kept, then `runSession`.
    void FirstActivation();
    bool firstActivationDone() const { return activated_; }

    /// SetUpBoard: creates the tile pictures of the table window, once, when the first table is
    /// entered.
    void SetUpBoard();
    /// Called once at the first activation, before the login: pictures and sounds are loaded.
    std::function<void()> onFirstActivation;
    /// Then the program's windows take over: the login, the lobby, then the board.
    std::function<void()> runSession;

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

signals:
    /// The user closed the window and the program is ending.
    void closing();
    /// "Oylama..." was pressed.
    void voteWindowWanted();
    /// The user's own picture (Image17) was clicked; the picture's place on the screen.
    void characterPickerWanted(const QRect& pictureOnScreen);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // SessionObserver: what the window shows of the session.
    void boardChanged() override { renderBoard(); }
    void tableHeaderChanged() override;
    void seatPicturesChanged() override;
    void tableEntered() override;
    void loggedIn() override;
    void connectionDropped() override;
    void closeWanted() override { close(); }
    void attentionWanted() override { bringToFront(); }
    void chatFocusWanted() override;

    void buildBoard();
    void arrangeRack(rules::ArrangeKind kind);
    void boardMouse(QEvent* e);
    bool boardToolTip(QEvent* e);
    void fitBoard();
    void updateTurnClock();
    void setCaption(const QString& suffix);

    app::Session& session_;
    const table::TableLogic& table_;
    std::array<std::uint64_t, 106> renderedRaise_{};
    TileSlide* slide_ = nullptr;
    QGraphicsScene* scene_ = nullptr;
    QGraphicsProxyWidget* boardItem_ = nullptr;
    double zoom_ = 1.0;
    QTimer* clockTick_ = nullptr;
    std::uint32_t warnedTurn_ = 0;  // the turn whose last-seconds warning has sounded
    int handEndsSeen_ = 0;
    bool dropTargetsShown_ = false;  // the drop places were worked out for the running drag
    bool activated_ = false;         // the first-activation flag
    bool closeConfirmed_ = false;
    bool boardReady_ = false;
    bool geometryRestored_ = false;  // a stored geometry replaces the first maximising
    bool followsScreen_ = false;     // re-renders the tiles when the window changes screens
};

/// "Oyun devam ettiği sırada çıktığınız takdirde ..." — the question before closing during a game.
QString closeQuestionText();

/// Hints on the table window show at once and stay up this long.
inline constexpr int kHintHidePauseMs = 60'000;

}  // namespace zarn::ui
