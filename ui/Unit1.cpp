#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include "app/Messages.h"
#include "app/Text1254.h"
#include "assets/Assets.h"
#include "ui/ChatPanel.h"
#include "ui/HandEndPanel.h"
#include "ui/HowToPlay.h"
#include "ui/TileSlide.h"
#include "ui/TurnClock.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit5.h"
#include "ui/Widgets.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace zarn::ui {

namespace {

// Hints show at once and stay up to a minute on the table window.
class HintTimingStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

constexpr int kHintHidePauseMs = 60'000;

const QColor kTableGreen(0, 128, 0);  // the table's green

}  // namespace

QString closeQuestionText() {
    return QStringLiteral(
               "Oyun devam ettiği sırada çıktığınız takdirde puan kaybedeceksiniz ve penaltı hanenize "
               "yazılacak. "
               "Yarım bırakılan oyunlar bitirdiklerinizin yanında önemli bir sayıya ulaştığı takdirde oyun "
               "ortamının kalitesini korumak amaçlı hesabınız kitlenecek.") +
           QStringLiteral("\n\n") + QStringLiteral("Çıkmak istediğinizden emin misiniz?");
}

Form1::Form1(app::ClientSettings& settings, app::PromptPort& prompts, app::SoundPort& sounds,
             net::Transport* transport, const net::Clock* clock)
    : settings_(settings), prompts_(prompts), sounds_(sounds) {
    // FormCreate
    zarn::initAssets();  // the pictures live in a static library's resources
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zarn Okey - ") + QString::fromStdString(settings_.webBaseAddress()));
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(static_cast<int>(kDesignWidth * kMinimumZoom),
                   static_cast<int>(kDesignHeight * kMinimumZoom));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kTableGreen);
    setPalette(pal);
    if (QApplication::style() != nullptr && !QApplication::style()->inherits("QProxyStyle")) {
        QApplication::setStyle(new HintTimingStyle(QApplication::style()->name()));
    }

    handlers_.add(static_cast<net::MessageHandler&>(*this));
    const net::Clock& tableClock = clock != nullptr ? *clock : clock_;
    tableClock_ = &tableClock;
    session_ = transport != nullptr
                   ? std::make_unique<app::ClientSession>(handlers_, *transport, tableClock, this)
                   : std::make_unique<app::ClientSession>(handlers_, this);
    buildBoard();
    table_ = std::make_unique<table::TableLogic>(static_cast<table::TableHost&>(*this), prompts_, *GroupBox1,
                                                 tableClock);
    table_->setOwnUserName([this] { return ownUserName_; });
    table_->setCharacterNumber([this] { return settings_.characterNumber(); });
    table_->setTurnTimes(static_cast<std::uint32_t>(settings_.turnSeconds()) * 1000,
                         static_cast<std::uint32_t>(settings_.firstTurnExtraSeconds()) * 1000);
    clockTick_ = new QTimer(this);
    clockTick_->setInterval(250);
    connect(clockTick_, &QTimer::timeout, this, [this] { updateTurnClock(); });
    handlers_.add(*table_);
    connect(Button1, &QPushButton::clicked, this, [this] { table_->Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { table_->Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { table_->Button3Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { table_->Button6Click(); });
    connect(ArrangeGroupsButton, &QPushButton::clicked, this,
            [this] { arrangeRack(rules::ArrangeKind::Groups); });
    connect(ArrangePairsButton, &QPushButton::clicked, this,
            [this] { arrangeRack(rules::ArrangeKind::Pairs); });
    renderBoard();

    for (QWidget* w : findChildren<QWidget*>()) {
        w->setToolTipDuration(kHintHidePauseMs);
    }
    for (QWidget* w : Board->findChildren<QWidget*>()) {
        w->setToolTipDuration(kHintHidePauseMs);
    }

    centreOnScreen(*this);
    geometryRestored_ = restoreWindowPlace(*this, settings_, app::RememberedWindow::Table);

    Help = new HowToPlay(this);
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [this] {
        Help->show();
        Help->raise();
    });

    // Keyboard access to the chat: F6 (or Ctrl+L) puts the focus into the chat input.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_L)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (Edit1->isVisible() && Edit1->isEnabled()) {
                Edit1->setFocus(Qt::ShortcutFocusReason);
            }
        });
    }

    connect(session_.get(), &app::ClientSession::connectionLost, this,
            [this](const QString& message) { showLoginAgain(message); });
    connect(session_.get(), &app::ClientSession::connectionError, this, [this](bool wasOpen) {
        // While logging in the login window handles the error; later it ends the session.
        if (wasOpen && login_ != nullptr && !login_->isVisible()) {
            showLoginAgain(QString::fromUtf8(app::messages::kConnectionError.data(),
                                             static_cast<qsizetype>(app::messages::kConnectionError.size())));
        }
    });
}

Form1::~Form1() {
    // The program may end without closing this window ("Oyunu Kapat" in the lobby).
    if (activated_ && isVisible()) {
        storeWindowPlace(*this, settings_, app::RememberedWindow::Table);
    }
    session_->channel().shutDown();
}

void Form1::setWindows(Form2* login, Form3* lobby, Form5* partnerRack) {
    login_ = login;
    lobby_ = lobby;
    partnerRack_ = partnerRack;
    if (partnerRack_ != nullptr) {
        partnerRack_->rememberPlaceIn(&settings_);
        connect(partnerRack_, &Form5::closedByUser, this, [this] { table_->closePartnerRack(); });
    }
}

void Form1::buildBoard() {
    // The board is one surface in a graphics view, which zooms it to the window as a whole:
    // the controls, pictures and mouse all keep the design's coordinates.
    View = new QGraphicsView(this);
    View->setObjectName(QStringLiteral("View"));
    View->setFrameShape(QFrame::NoFrame);
    View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View->setBackgroundBrush(kTableGreen);
    View->setAlignment(Qt::AlignCenter);
    View->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
    View->setGeometry(rect());
    scene_ = new QGraphicsScene(this);
    scene_->setSceneRect(0, 0, kDesignWidth, kDesignHeight);
    View->setScene(scene_);

    Board = new QWidget();
    Board->setObjectName(QStringLiteral("Board"));
    Board->setFixedSize(kDesignWidth, kDesignHeight);
    Board->setPalette(palette());
    Board->setAutoFillBackground(true);

    ShockwaveFlash1 = makePicture(Board, QStringLiteral("ShockwaveFlash1"), {208, 8, 468, 60},
                                  QStringLiteral(":/board/banner.png"));

    auto picture = [this](const char* name, QRect at, const char* resource) {
        return makePicture(Board, QString::fromLatin1(name), at, QString::fromLatin1(resource));
    };
    Image5 = picture("Image5", {136, 400, 625, 121}, ":/board/rack.png");
    Image2 = picture("Image2", {280, 88, 329, 17}, ":/board/rack_opposite.png");
    Image3 = picture("Image3", {120, 152, 17, 209}, ":/board/rack_left.png");
    Image4 = picture("Image4", {760, 152, 17, 209}, ":/board/rack_right.png");
    Image6 = picture("Image6", {368, 224, 49, 57}, ":/board/frame_indicator.png");
    Image7 = picture("Image7", {488, 224, 49, 57}, ":/board/frame_centre.png");
    Image8 = picture("Image8", {176, 144, 49, 57}, ":/board/frame_discard.png");
    Image11 = picture("Image11", {672, 144, 49, 57}, ":/board/frame_discard.png");
    Image9 = picture("Image9", {176, 320, 49, 57}, ":/board/frame_discard.png");
    Image10 = picture("Image10", {664, 320, 49, 57}, ":/board/frame_discard.png");
    Image13 = picture("Image13", {493, 229, 40, 50}, ":/tiles/tile53.png");
    Image12 = picture("Image12", {493, 229, 40, 50}, ":/tiles/tile53.png");
    Shapes[0] = picture("Shape1", {448, 320, 17, 39}, ":/board/turn_down.png");
    Shapes[1] = picture("Shape2", {584, 248, 39, 17}, ":/board/turn_right.png");
    Shapes[2] = picture("Shape3", {448, 144, 17, 39}, ":/board/turn_up.png");
    Shapes[3] = picture("Shape4", {232, 248, 39, 17}, ":/board/turn_left.png");
    for (QLabel* p : {Image5, Image2, Image3, Image4, Image6, Image7, Image8, Image9, Image10, Image11,
                      Image12, Image13}) {
        p->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (QLabel* shape : Shapes) {
        shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        shape->hide();
    }
    auto dropHint = [this](const char* name, QRect around) {
        auto* hint = new QLabel(Board);
        hint->setObjectName(QString::fromLatin1(name));
        hint->setGeometry(around.adjusted(-3, -3, 3, 3));
        hint->setAttribute(Qt::WA_TransparentForMouseEvents);
        hint->setStyleSheet(
            QStringLiteral("border: 3px solid rgba(255, 221, 87, 235); border-radius: 7px;"
                           " background: rgba(255, 221, 87, 45);"));
        hint->hide();
        return hint;
    };
    DropOwnPile = dropHint("DropOwnPile", Image10->geometry());
    DropCentre = dropHint("DropCentre", Image7->geometry());
    DropIndicator = dropHint("DropIndicator", Image6->geometry());
    DropRack = dropHint("DropRack", Image5->geometry());
    DropRack->setStyleSheet(QStringLiteral("border: 3px solid rgba(255, 221, 87, 235); border-radius: 9px;"));
    Clock1 = new TurnClock(Board);
    OkeyLabel = new QLabel(Board);
    OkeyLabel->setObjectName(QStringLiteral("OkeyLabel"));
    OkeyLabel->setGeometry(322, 284, 140, 15);
    OkeyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    OkeyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    HandPanel = new HandEndPanel(Board, [this] { return tableClock_->nowMs(); });
    Sheet = new ScoreSheet(this);
    connect(HandPanel, &HandEndPanel::sheetWanted, this, [this] {
        Sheet->showHands(table_->hands().sheet());
        Sheet->show();
        Sheet->raise();
    });
    Board->installEventFilter(this);
    Board->setMouseTracking(true);

    Button2 = makeButton(Board, QStringLiteral("Button2"), QStringLiteral("Kalk"), {8, 8, 67, 25});
    Button6 = makeButton(Board, QStringLiteral("Button6"), QStringLiteral("Göster"), {784, 400, 65, 25});
    Button6->setToolTip(QStringLiteral(
        "Bu tuş eşli oyunda masada gerekli izin verilmişse ıstakanızı eşinize göstermenize yarar."));
    Button3 = makeButton(Board, QStringLiteral("Button3"), QStringLiteral("Çifte Git"), {784, 448, 67, 25});
    Button1 = makeButton(Board, QStringLiteral("Button1"), QStringLiteral("Başlat"), {784, 496, 65, 25});
    ArrangeGroupsButton = makeButton(Board, QStringLiteral("ArrangeGroupsButton"), QStringLiteral("Seri Diz"),
                                     {872, 400, 80, 25});
    ArrangeGroupsButton->setToolTip(
        QStringLiteral("Istakanızı perlere göre dizer: seriler ve aynı sayılar bir "
                       "arada, kalan taşlar en sağda."));
    ArrangePairsButton = makeButton(Board, QStringLiteral("ArrangePairsButton"), QStringLiteral("Çift Diz"),
                                    {872, 448, 80, 25});
    ArrangePairsButton->setToolTip(QStringLiteral("Istakanızı çiftlere göre dizer: her çift alt alta."));
    slide_ = new TileSlide(this);

    Label1 = makeLabel(Board, QStringLiteral("Label1"), QStringLiteral("Masa Adı:"), {8, 40});
    Label2 = makeLabel(Board, QStringLiteral("Label2"), QString(), {112, 40});
    Label20 = makeLabel(Board, QStringLiteral("Label20"), QStringLiteral("Oyun Türü:"), {8, 58});
    Label21 = makeLabel(Board, QStringLiteral("Label21"), QString(), {112, 58});
    Label22 = makeLabel(Board, QStringLiteral("Label22"), QStringLiteral("Kaçtan Düşülecek:"), {8, 76});
    Label23 = makeLabel(Board, QStringLiteral("Label23"), QString(), {112, 76});
    for (QLabel* l : {Label1, Label20, Label21, Label22, Label23}) {
        l->hide();
    }

    Label3 = makeLabel(Board, QStringLiteral("Label3"), QString(), {504, 200});
    const std::array<QPoint, 4> namePlaces{QPoint(423, 368), QPoint(648, 248), QPoint(423, 112),
                                           QPoint(152, 248)};
    const std::array<QPoint, 4> ratingPlaces{QPoint(423, 384), QPoint(648, 264), QPoint(423, 128),
                                             QPoint(152, 264)};
    for (int r = 0; r < 4; ++r) {
        NameLabels[r] = makeLabel(Board, QStringLiteral("Label%1").arg(4 + r), QString(), namePlaces[r]);
        RatingLabels[r] = makeLabel(Board, QStringLiteral("Label%1").arg(8 + r), QString(), ratingPlaces[r]);
    }

    GroupBox2 = new QGroupBox(QStringLiteral("Bu Oyundaki Puanlar"), Board);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(784, 8, 201, 89);
    for (int i = 0; i < 4; ++i) {
        ScoreNameLabels[i] =
            makeLabel(GroupBox2, QStringLiteral("Label%1").arg(12 + i), QString(), {8, 18 + 16 * i});
        ScoreLabels[i] =
            makeLabel(GroupBox2, QStringLiteral("Label%1").arg(16 + i), QString(), {150, 18 + 16 * i});
    }

    CheckBox5 = new QCheckBox(QStringLiteral("Sesli"), Board);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setGeometry(784, 104, 201, 17);
    CheckBox5->setChecked(settings_.soundOn());
    CheckBox3 = new QCheckBox(QStringLiteral("Sıra bana geldiğinde uyar"), Board);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setGeometry(784, 124, 201, 17);
    CheckBox3->setChecked(settings_.turnAlertOn());
    // Both choices are kept between runs, stored as soon as they change.
    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) { settings_.setSoundOn(on); });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) { settings_.setTurnAlertOn(on); });

    BitBtn1 = makeButton(Board, QStringLiteral("BitBtn1"), QStringLiteral("Oylama..."), {80, 8, 75, 25});
    // Character pictures beside the seats: user, right, opposite, left.
    const std::array<QRect, 4> seatPictureRects{QRect(368, 348, 50, 50), QRect(704, 232, 50, 50),
                                                QRect(368, 108, 50, 50), QRect(96, 232, 50, 50)};
    const std::array<int, 4> seatPictureNames{17, 15, 16, 14};
    for (int r = 0; r < 4; ++r) {
        SeatPictures[r] = makePicture(Board, QStringLiteral("Image%1").arg(seatPictureNames[r]),
                                      seatPictureRects[r], QString());
    }

    GroupBox1 = new ChatPanel(Board, *this);
    Edit1 = GroupBox1->Edit1;
    handlers_.add(*GroupBox1);

    styleBoardControls(Board);
    boardItem_ = scene_->addWidget(Board);
    View->setFocusProxy(Board);
}

void Form1::fitBoard() {
    View->setGeometry(rect());
    // The largest zoom that shows the whole board, centred; the margins stay table green.
    zoom_ = std::max(0.1, std::min(static_cast<double>(width()) / kDesignWidth,
                                   static_cast<double>(height()) / kDesignHeight));
    View->setTransform(QTransform::fromScale(zoom_, zoom_));
    View->centerOn(kDesignWidth / 2.0, kDesignHeight / 2.0);
}

void Form1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitBoard();
    if (boardReady_) {
        renderBoard();  // tile pictures are made for the zoomed pixel size
    }
}

QPoint Form1::boardToWindow(QPoint boardPoint) const {
    const QPoint inView = View->mapFromScene(boardItem_->mapToScene(QPointF(boardPoint)));
    return View->viewport()->mapTo(this, inView);
}

QPoint Form1::windowToBoard(QPoint windowPoint) const {
    const QPoint inView = View->viewport()->mapFrom(this, windowPoint);
    return boardItem_->mapFromScene(View->mapToScene(inView)).toPoint();
}

bool Form1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        QTimer::singleShot(0, this, [this] { FirstActivation(); });
    }
    return QWidget::event(e);
}

void Form1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!followsScreen_ && windowHandle() != nullptr) {
        // Tile pictures are made for the screen's pixel ratio: draw them again on another screen.
        followsScreen_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { renderBoard(); });
    }
    // Some platforms (offscreen) never activate a window; the first show counts as activation.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void Form1::FirstActivation() {
    if (activated_) {
        return;
    }
    activated_ = true;
    table_->state().TurnSeat = 0;
    if (onFirstActivation) {
        onFirstActivation();
    }
    // Maximised, unless the window's place from the last run was kept.
    if (!geometryRestored_) {
        showMaximized();
    }
    // The login window runs modally; it returns with the connection open or not.
    if (login_ == nullptr) {
        return;
    }
    login_->exec();
    if (!session_->channel().isActive() || lobby_ == nullptr) {
        return;  // no login: the table window stays, without a board, until closed
    }
    lobby_->exec();
    if (session_->channel().isActive()) {
        SetUpBoard();
    }
}

void Form1::SetUpBoard() {
    if (boardReady_) {
        return;
    }
    boardReady_ = true;
    for (int i = 0; i < table::kTileCount; ++i) {
        auto* tile = new QLabel(Board);
        tile->setObjectName(QStringLiteral("Tile%1").arg(i));
        tile->resize(40, 50);
        tile->setAttribute(Qt::WA_TransparentForMouseEvents);
        tile->setToolTipDuration(kHintHidePauseMs);
        tile->hide();
        TilePictures[static_cast<std::size_t>(i)] = tile;
    }
    if (partnerRack_ != nullptr) {
        partnerRack_->createTilePictures();
    }
    renderBoard();
    // The first time ever at a table, how to play is shown once, beside the board.
    if (!settings_.howToPlayShown()) {
        settings_.setHowToPlayShown();
        // Beside the table, without taking the keyboard or the hover hints from it.
        Help->setAttribute(Qt::WA_ShowWithoutActivating, true);
        Help->show();
        Help->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void Form1::PlayGameSound(app::GameSound sound) {
    if (CheckBox5->isChecked()) {
        sounds_.play(sound);
    }
}

void Form1::closeEvent(QCloseEvent* e) {
    // FormCloseQuery: during a game, ask first. The question never blocks: the close is
    // refused now and repeated when the user answers Yes.
    if (table_->state().GameState != -1 && !closeConfirmed_) {
        e->ignore();
        prompts_.askYesNo("Onaylayınız", closeQuestionText().toStdString(), [this](bool yes) {
            if (yes) {
                closeConfirmed_ = true;
                close();
            }
        });
        return;
    }
    // FormClose: ShuttingDown ends every wait; the connection closes.
    storeWindowPlace(*this, settings_, app::RememberedWindow::Table);
    session_->channel().shutDown();
    emit closing();
    e->accept();
}

void Form1::onConnectionEnded(const net::ConnectionEnded& m) {
    EndConnection(m.kind);
}

void Form1::EndConnection(net::EndKind kind) {
    const std::string_view text = app::messages::connectionEnded(kind);
    if (login_ != nullptr) {
        login_->SetLoginControlsEnabled(true);
    }
    session_->channel().close();
    showLoginAgain(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void Form1::showLoginAgain(const QString& message) {
    // The caption says so until the next login sets it again.
    setWindowTitle(QStringLiteral("Zarn Okey - ") + QString::fromStdString(settings_.webBaseAddress()) +
                   QStringLiteral(" - Bağlantı kesildi"));
    // The login window comes back after the message is read, outside the line's handling.
    prompts_.showMessage(message.toStdString(), [this] {
        if (login_ != nullptr && !login_->isVisible() && !session_->channel().shuttingDown()) {
            login_->SetLoginControlsEnabled(true);
            login_->exec();
        }
    });
}

void Form1::onRejectedLine(std::string_view line, std::string_view reason) {
    // A malformed line changes nothing; it is only noted for whoever debugs the server.
    qWarning("rejected line (%s): %s", std::string(reason).c_str(),
             app::fromWire(line.substr(0, 120)).toUtf8().constData());
}

void Form1::EnterTable(const net::TableEntryReply& reply, const std::string& tableName) {
    GroupBox1->ClearTranscript();
    table_->EnterNewTable();
    GroupBox1->clearUserList();
    GroupBox1->clearChatRepeatMemory();
    Label21->setText(reply.pairedGame ? QStringLiteral("Eşli") : QStringLiteral("Puanlı"));
    // The points field is shown as a number; one that is not a number shows 0.
    bool ok = false;
    const int points = QString::fromStdString(reply.startPoints).toInt(&ok);
    Label23->setText(QString::number(ok ? points : 0));
    GroupBox1->setUserList(reply.entries);
    Edit1->setFocus();
    for (QLabel* l : {Label1, Label20, Label21, Label22, Label23}) {
        l->show();
        l->adjustSize();
    }
    Label2->setText(app::fromWire(tableName));
    Label2->adjustSize();
}

void Form1::EndGame(std::string_view notice) {
    table_->EndGame(notice);
}

// ---------------------------------------------------------------------------------------------
// What the table logic asks of the window
// ---------------------------------------------------------------------------------------------

bool Form1::sendCommand(const std::string& line) {
    return session_->channel().sendCommand(line);
}

void Form1::requestAndDiscard(const std::string& line, std::function<void()> done) {
    const bool sent = session_->channel().request(line, [done](net::ReplyStatus status, const std::string&) {
        if (status == net::ReplyStatus::Ok) {
            done();
        }
    });
    if (!sent) {
        done();  // no connection to answer: leaving the table still happens on this side
    }
}

void Form1::turnAlert() {
    if (CheckBox3->isChecked()) {
        bringToFront();
    }
}

void Form1::bringToFront() {
    // Never activateWindow(): that would take the keyboard from whatever the user is typing in,
    // here (a picker) or in another program. The window manager is asked for attention instead.
    raise();
    QApplication::alert(this);
}

void Form1::showLobby() {
    // The lobby is modal; it opens once the current handler has returned.
    QTimer::singleShot(0, this, [this] {
        if (lobby_ != nullptr && !lobby_->isVisible() && session_->channel().isActive()) {
            lobby_->exec();
        }
    });
}

void Form1::clearSeatPicture(int relativeSeat) {
    if (relativeSeat >= 1 && relativeSeat <= 4) {
        SeatPictures[static_cast<std::size_t>(relativeSeat - 1)]->clear();
    }
}

void Form1::removeUserEntries(std::string_view name) {
    GroupBox1->removeUserEntries(name);
}
void Form1::clearUserList() {
    GroupBox1->clearUserList();
}
void Form1::clearLastPrivateSender() {
    GroupBox1->clearLastPrivateSender();
}

void Form1::hideTableHeader() {
    for (QLabel* l : {Label1, Label20, Label21, Label22, Label23}) {
        l->hide();
    }
    Label2->clear();
}

// ---------------------------------------------------------------------------------------------
// The board: rendering the table logic's state, and the mouse on the tiles
// ---------------------------------------------------------------------------------------------

namespace {

QString ratingStyle(table::RatingColour colour) {
    switch (colour) {
        case table::RatingColour::Yellow:
            return QStringLiteral("color: #ffd400;");
        case table::RatingColour::Blue:
            return QStringLiteral("color: #4a7dff;");
        case table::RatingColour::White:
            return QStringLiteral("color: #ffffff;");
        case table::RatingColour::Black:
            break;
    }
    return QStringLiteral("color: #000000;");
}

void setText(QLabel* label, const std::string& wireText) {
    const QString text = app::fromWire(wireText);
    if (label->text() != text) {
        label->setText(text);
        label->adjustSize();
    }
}

}  // namespace

const QPixmap& tilePicture(int picture, qreal devicePixelRatio) {
    static std::array<QPixmap, 54> shipped;
    static std::map<std::pair<int, qreal>, QPixmap> scaled;
    static std::vector<qreal> recentRatios;  // the few ratios kept, newest last
    QPixmap& p = shipped.at(static_cast<std::size_t>(picture));
    if (p.isNull()) {
        p = QPixmap(QStringLiteral(":/tiles/tile%1.png").arg(picture, 2, 10, QLatin1Char('0')));
    }
    // Whole ratios double pixels exactly; only fractional ones gain from smooth scaling.
    if (p.isNull() || devicePixelRatio == 1.0 ||
        (devicePixelRatio > 1.0 && devicePixelRatio == std::round(devicePixelRatio))) {
        return p;
    }
    // A zoomed board asks for any ratio: steps of 1/16 keep the cache small and the pictures
    // sharp, and only the last few ratios are kept.
    devicePixelRatio = std::max(0.25, std::round(devicePixelRatio * 16.0) / 16.0);
    if (std::find(recentRatios.begin(), recentRatios.end(), devicePixelRatio) == recentRatios.end()) {
        recentRatios.push_back(devicePixelRatio);
        if (recentRatios.size() > 3) {
            const qreal dropped = recentRatios.front();
            recentRatios.erase(recentRatios.begin());
            std::erase_if(scaled, [dropped](const auto& entry) { return entry.first.second == dropped; });
        }
    }
    QPixmap& s = scaled[{picture, devicePixelRatio}];
    if (s.isNull()) {
        s = p.scaled((QSizeF(p.size()) * devicePixelRatio).toSize(), Qt::IgnoreAspectRatio,
                     Qt::SmoothTransformation);
        s.setDevicePixelRatio(devicePixelRatio);
    }
    return s;
}

void Form1::arrangeRack(rules::ArrangeKind kind) {
    if (!boardReady_ || !table_->CanArrange()) {
        return;
    }
    slide_->finish();
    std::vector<TileSlide::Move> moves;
    for (int i = 0; i < table::kTileCount; ++i) {
        if (table::TilePosition::isRackSlot(table_->tiles()[i].Position)) {
            QLabel* picture = TilePictures[static_cast<std::size_t>(i)];
            moves.push_back({picture, picture->pos()});
        }
    }
    if (table_->ArrangeRack(kind)) {
        slide_->start(moves);
    }
}

void Form1::renderBoard() {
    // A slide under way ends first: the board puts every picture where it belongs now.
    slide_->finish();
    const table::BoardLabels& b = table_->board();
    for (std::size_t r = 0; r < 4; ++r) {
        setText(NameLabels[r], b.names[r]);
        setText(RatingLabels[r], b.names[r].empty() ? std::string() : b.ratings[r]);
        RatingLabels[r]->setStyleSheet(ratingStyle(b.ratingColours[r]));
        setText(ScoreNameLabels[r], b.scoreNames[r]);
        setText(ScoreLabels[r], b.scores[r]);
        Shapes[r]->setVisible(b.turnMarker == static_cast<int>(r) + 1);
    }
    setText(Label3, b.centreCount);
    OkeyLabel->setText(app::fromWire(b.okeyName));
    Button1->setVisible(b.startVisible);
    const bool canArrange = table_->CanArrange();
    ArrangeGroupsButton->setEnabled(canArrange);
    ArrangePairsButton->setEnabled(canArrange);
    updateTurnClock();
    const table::HandLog& hands = table_->hands();
    if (hands.endCount() != handEndsSeen_) {
        handEndsSeen_ = hands.endCount();
        if (hands.last()) {
            HandPanel->showHand(*hands.last());
        }
        if (Sheet->isVisible()) {
            Sheet->showHands(hands.sheet());
        }
    }

    // The drop places are worked out once, when a drag starts, and go when it ends.
    const bool dragging = table_->DraggedTile() != table::kNoTile || table_->DraggingPile();
    if (dragging != dropTargetsShown_) {
        dropTargetsShown_ = dragging;
        const table::TableLogic::DropTargets targets =
            dragging ? table_->dropTargets() : table::TableLogic::DropTargets{};
        DropOwnPile->setVisible(targets.ownPile);
        DropCentre->setVisible(targets.centre);
        DropIndicator->setVisible(targets.indicator);
        DropRack->setVisible(targets.rack);
    }

    const auto drag = table_->dragPictureAt();
    if (table_->DraggingPile() && drag) {
        Image12->move(drag->x - 20, drag->y - 25);
        Image12->raise();
    } else {
        Image12->move(493, 229);
    }

    if (boardReady_) {
        static const table::BoardGeometry geometry = table::BoardGeometry::layout();
        const table::TileSet& tiles = table_->tiles();
        const qreal ratio = Board->devicePixelRatioF() * zoom_;
        std::vector<int> toRaise;
        for (int i = 0; i < table::kTileCount; ++i) {
            QLabel* picture = TilePictures[static_cast<std::size_t>(i)];
            const int position = tiles[i].Position;
            QPoint at;
            if (i == table_->DraggedTile() && drag) {
                at = QPoint(drag->x - 20, drag->y - 25);
            } else if (i == table_->finishingPicture()) {
                at = QPoint(table_->finishingPictureAt().x - 20, table_->finishingPictureAt().y - 25);
            } else if (position == table::TilePosition::kNone) {
                picture->hide();
                continue;
            } else {
                const table::PlaceRect& place = geometry.places[static_cast<std::size_t>(position)];
                at = QPoint(place.left, place.top);
            }
            const int shown = tiles.shownPicture(i);
            // The okey on the user's rack carries a mark, so it is never thrown by mistake.
            const bool okeyMark =
                table::TilePosition::isRackSlot(position) && !tiles[i].FaceDown && tiles.IsOkey(i);
            const int key = (shown + 1) * (okeyMark ? -1 : 1);
            if (picture->property("picture").toInt() != key || picture->property("ratio").toReal() != ratio) {
                picture->setPixmap(okeyMark ? markedTilePicture(shown, ratio) : tilePicture(shown, ratio));
                picture->setProperty("picture", key);
                picture->setProperty("ratio", ratio);
            }
            picture->move(at);
            picture->setToolTip(table_->tileHintOn(i) ? app::fromWire(table_->tileHint(i)) : QString());
            picture->show();
            if (table_->raisedAt(i) != renderedRaise_[static_cast<std::size_t>(i)]) {
                toRaise.push_back(i);
            }
        }
        // Bring tiles to the front in the order they were placed, the dragged one last of all.
        std::sort(toRaise.begin(), toRaise.end(),
                  [this](int a, int c) { return table_->raisedAt(a) < table_->raisedAt(c); });
        for (int i : toRaise) {
            TilePictures[static_cast<std::size_t>(i)]->raise();
            renderedRaise_[static_cast<std::size_t>(i)] = table_->raisedAt(i);
        }
        if (table_->DraggedTile() != table::kNoTile) {
            TilePictures[static_cast<std::size_t>(table_->DraggedTile())]->raise();
        }
    }

    if (partnerRack_ != nullptr) {
        const table::PartnerRackModel& model = table_->partnerRack();
        if (model.showCount != partnerShowsSeen_) {
            partnerShowsSeen_ = model.showCount;
            partnerRack_->ShowRackWindow(model);
        }
    }
}

const QPixmap& markedTilePicture(int picture, qreal devicePixelRatio) {
    static std::map<std::pair<int, qreal>, QPixmap> marked;
    const QPixmap& plain = tilePicture(picture, devicePixelRatio);
    const qreal ratio = plain.devicePixelRatio();
    std::erase_if(marked, [ratio](const auto& entry) { return entry.first.second != ratio; });
    QPixmap& m = marked[{picture, ratio}];
    if (m.isNull() && !plain.isNull()) {
        m = plain.copy();
        m.setDevicePixelRatio(plain.devicePixelRatio());
        QPainter p(&m);
        p.setRenderHint(QPainter::Antialiasing);
        // A gold star on a dark round badge in the upper right corner.
        const QRectF badge(26.5, 1.5, 12, 12);
        p.setPen(QPen(QColor(60, 40, 0), 1));
        p.setBrush(QColor(255, 196, 0));
        p.drawEllipse(badge);
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            const double r = k % 2 == 0 ? 4.6 : 2.0;
            const double a = -M_PI / 2 + k * M_PI / 5;
            star << badge.center() + QPointF(r * std::cos(a), r * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 20, 20));
        p.drawPolygon(star);
    }
    return m;
}

void Form1::updateTurnClock() {
    const table::BoardLabels& b = table_->board();
    const int seat = b.turnMarker;
    if (seat < 1 || seat > 4 || b.turnDeadlineMs == b.turnStartedMs) {
        Clock1->hide();
        clockTick_->stop();
        return;
    }
    // Beside each seat's marker: below the side arrows, right of the upright ones.
    static constexpr std::array<QPoint, 4> places{QPoint(470, 323), QPoint(587, 268), QPoint(470, 147),
                                                  QPoint(235, 268)};
    const auto left = static_cast<std::int32_t>(b.turnDeadlineMs - tableClock_->nowMs());
    const auto total = static_cast<std::int32_t>(b.turnDeadlineMs - b.turnStartedMs);
    Clock1->move(places[static_cast<std::size_t>(seat - 1)]);
    Clock1->setTime(left, std::max(total, left));
    Clock1->show();
    Clock1->raise();
    if (seat == 1 && Clock1->warning() && left > 0 && warnedTurn_ != b.turnStartedMs) {
        warnedTurn_ = b.turnStartedMs;
        PlayGameSound(app::GameSound::YourTurn);  // a reminder: the user's time is nearly up
    }
    if (!clockTick_->isActive()) {
        clockTick_->start();
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Board) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease:
                boardMouse(e);
                return true;
            case QEvent::ToolTip:
                return boardToolTip(e);
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool Form1::boardToolTip(QEvent* e) {
    // Tile pictures let the mouse through to the board, so the board shows their hints: the
    // hint of the topmost tile under the pointer (a pile's top tile), if it has one.
    const auto* help = static_cast<QHelpEvent*>(e);
    const QObjectList& stack = Board->children();  // bottom to top
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto* tile = qobject_cast<QLabel*>(*it);
        if (tile == nullptr || !tile->isVisible() || !tile->geometry().contains(help->pos()) ||
            std::find(TilePictures.begin(), TilePictures.end(), tile) == TilePictures.end()) {
            continue;
        }
        if (tile->toolTip().isEmpty()) {
            break;
        }
        QToolTip::showText(help->globalPos(), tile->toolTip(), Board, tile->geometry(), kHintHidePauseMs);
        return true;
    }
    QToolTip::hideText();
    e->ignore();
    return true;
}

void Form1::boardMouse(QEvent* e) {
    const auto* mouse = static_cast<QMouseEvent*>(e);
    const QPoint p = mouse->position().toPoint();
    const table::Point at{p.x(), p.y()};
    if (e->type() == QEvent::MouseMove) {
        table_->FollowPointer(at);
        return;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (mouse->button() != Qt::LeftButton) {
            return;
        }
        Board->unsetCursor();
        if (table_->DraggingPile()) {
            table_->Image12MouseUp(at);
        } else {
            table_->Image1MouseUp(at);
        }
        return;
    }
    const auto button = mouse->button() == Qt::LeftButton    ? table::TableLogic::MouseButton::Left
                        : mouse->button() == Qt::RightButton ? table::TableLogic::MouseButton::Right
                                                             : table::TableLogic::MouseButton::Other;
    // A press ends a slide under way, so the tile under the pointer is the one at its place.
    slide_->finish();
    // Only a press on a tile picture is a tile press; the centre pile's top picture draws.
    const bool onTile = std::any_of(TilePictures.begin(), TilePictures.end(), [&](QLabel* t) {
        return t != nullptr && t->isVisible() && t->geometry().contains(p);
    });
    if (onTile) {
        table_->Image1MouseDown(button, at);
    } else if (Image12->geometry().contains(p)) {
        table_->Image12MouseDown(button);
    }
    if (table_->DraggedTile() != table::kNoTile || table_->DraggingPile()) {
        Board->setCursor(Qt::PointingHandCursor);
    }
}

void Form1::focusChatInput() {
    // Skipped while a modal window (the lobby, a question) is open over the table.
    if (QApplication::activeModalWidget() == nullptr && Edit1->isVisible()) {
        Edit1->setFocus();
    }
}

}  // namespace zarn::ui
