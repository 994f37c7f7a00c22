/*
 * Turns the state of the table logic into pictures and labels on one fixed-size surface, and turns
 * mouse events on that surface into calls on the table logic. buildBoard must run first, since the
 * other methods use the view, the surface and the controls it makes; SetUpBoard later adds the
 * tile pictures and sets boardReady_, which lets renderBoard draw them. renderBoard reads the
 * whole state afresh and keeps a few remembered values (hand count, drag flag, raise stamps) so
 * that one-time effects are not repeated. Tile pictures ignore the mouse, so presses, moves and
 * hints arrive at the surface's event filter and are matched to tiles by geometry. fitBoard sets
 * zoom_, which also decides how finely the tile pictures are drawn.
 */
#include "ui/Unit1.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <vector>

#include "platform/Text1254.h"
#include "table/BoardGeometry.h"
#include "ui/BoardPictures.h"
#include "ui/ChatPanel.h"
#include "ui/HandEndPanel.h"
#include "ui/HowToPlay.h"
#include "ui/TileSlide.h"
#include "ui/TurnClock.h"
#include "ui/Widgets.h"

// The table window's board: building it, zooming it to the window, drawing the table logic's
// state on it, and passing the mouse on its tiles to the table logic.

namespace zarn::ui {

namespace {

const QColor kTableGreen(0, 128, 0);  // the table's green

// The switch has no default, so a compiler can warn when a colour is added without a case. Black
// leaves the switch and shares the final return, which also covers a value outside the
// enumeration.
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

// The top-left corner of a tile picture centred at `centre`.
QPoint tileCornerAt(table::Point centre) {
    // Half the size is taken off each coordinate: a 40 x 50 tile centred at (100, 100) has its
    // corner at (80, 75).
    return {centre.x - table::kTileSize.width / 2, centre.y - table::kTileSize.height / 2};
}

// Where the centre pile's top picture rests: the centre place's corner.
table::Point centrePileTop() {
    // Looked up at the first call and kept, so the layout must not change while the program runs.
    static const table::PlaceRect centre =
        table::BoardGeometry::layout().places[static_cast<std::size_t>(table::TilePosition::kCentre)];
    return {centre.left, centre.top};
}

// Unchanged text is left alone, which spares a repaint at each render. The label stands at a fixed
// place with no layout around it, so it has to be resized to its new text or longer text would be
// cut off.
void setText(QLabel* label, const std::string& wireText) {
    const QString text = platform::fromWire(wireText);
    if (label->text() != text) {
        label->setText(text);
        label->adjustSize();
    }
}

}  // namespace

// Creation order matters here: a later child of Board lies above an earlier one until something is
// raised. The tile pictures come later still, in SetUpBoard, so they start above everything built
// here.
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
    // A fixed scene rectangle keeps the scene from growing around its items, so centring on the
    // middle of the design size stays correct.
    scene_->setSceneRect(0, 0, kDesignWidth, kDesignHeight);
    View->setScene(scene_);

    // Made without a parent because a graphics scene accepts only a top-level widget. Once
    // addWidget has embedded it below, the proxy item owns it.
    Board = new QWidget();
    Board->setObjectName(QStringLiteral("Board"));
    Board->setFixedSize(kDesignWidth, kDesignHeight);
    // With no parent there is no palette to inherit, so the form's is copied by hand.
    Board->setPalette(palette());
    Board->setAutoFillBackground(true);

    ShockwaveFlash1 = makePicture(Board, QStringLiteral("ShockwaveFlash1"), {208, 8, 468, 60},
                                  QStringLiteral(":/board/banner.png"));

    auto picture = [this](const char* name, QRect at, const char* resource) {
        return makePicture(Board, QString::fromLatin1(name), at, QString::fromLatin1(resource));
    };
    // The rack, the frames and the centre pile stand where the board geometry says.
    const table::BoardPictures at;
    const auto frame = [](table::Point corner) {
        return QRect(corner.x, corner.y, table::kFrameSize.width, table::kFrameSize.height);
    };
    const table::Point pileTop = centrePileTop();
    const QRect centreTile(pileTop.x, pileTop.y, table::kTileSize.width, table::kTileSize.height);
    Image5 = picture("Image5", {at.rack.x, at.rack.y, table::kRackSize.width, table::kRackSize.height},
                     ":/board/rack.png");
    Image2 = picture("Image2", {280, 88, 329, 17}, ":/board/rack_opposite.png");
    Image3 = picture("Image3", {120, 152, 17, 209}, ":/board/rack_left.png");
    Image4 = picture("Image4", {760, 152, 17, 209}, ":/board/rack_right.png");
    Image6 = picture("Image6", frame(at.indicator), ":/board/frame_indicator.png");
    Image7 = picture("Image7", frame(at.centre), ":/board/frame_centre.png");
    Image8 = picture("Image8", frame(at.oppositePile), ":/board/frame_discard.png");
    Image11 = picture("Image11", frame(at.rightPile), ":/board/frame_discard.png");
    Image9 = picture("Image9", frame(at.leftPile), ":/board/frame_discard.png");
    Image10 = picture("Image10", frame(at.ownPile), ":/board/frame_discard.png");
    // Both centre pictures show the same image at the same place. Image12, made second, lies on
    // top and is the one that moves in a drag; Image13 stays behind, so the pile still looks like
    // a pile while its top is away.
    Image13 = picture("Image13", centreTile, ":/tiles/tile53.png");
    Image12 = picture("Image12", centreTile, ":/tiles/tile53.png");
    // Indexed by relative seat: 0 the user, 1 right, 2 opposite, 3 left. The table's turn marker
    // counts the same seats from 1.
    Shapes[0] = picture("Shape1", {448, 320, 17, 39}, ":/board/turn_down.png");
    Shapes[1] = picture("Shape2", {584, 248, 39, 17}, ":/board/turn_right.png");
    Shapes[2] = picture("Shape3", {448, 144, 17, 39}, ":/board/turn_up.png");
    Shapes[3] = picture("Shape4", {232, 248, 39, 17}, ":/board/turn_left.png");
    for (QLabel* p : {Image5, Image2, Image3, Image4, Image6, Image7, Image8, Image9, Image10, Image11,
                      Image12, Image13}) {
        // Mouse events pass through to Board, whose event filter decides what was hit. Without
        // this the pictures would take presses meant for the table.
        p->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (QLabel* shape : Shapes) {
        shape->setAttribute(Qt::WA_TransparentForMouseEvents);
        shape->hide();
    }
    auto dropHint = [this](const char* name, QRect around) {
        auto* hint = new QLabel(Board);
        hint->setObjectName(QString::fromLatin1(name));
        // Grown by 3 on every side, the width of the border, so the outline runs around the frame
        // and not over it.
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
    // Replaces the style set by dropHint: an outline with no tinted background, and a slightly
    // rounder corner.
    DropRack->setStyleSheet(QStringLiteral("border: 3px solid rgba(255, 221, 87, 235); border-radius: 9px;"));
    Clock1 = new TurnClock(Board);
    OkeyLabel = new QLabel(Board);
    OkeyLabel->setObjectName(QStringLiteral("OkeyLabel"));
    OkeyLabel->setGeometry(322, 284, 140, 15);
    OkeyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    OkeyLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The panel is given a way to ask the session's clock for the time, the same clock that
    // updateTurnClock uses.
    HandPanel = new HandEndPanel(Board, [this] { return session_.clock().nowMs(); });
    // A child of the form and not of Board, so it is outside the scene and the board's zoom does
    // not apply to it.
    Sheet = new ScoreSheet(this);
    // The sheet is filled each time it is opened; while it stays open, renderBoard refills it when
    // the count of ended hands changes.
    connect(HandPanel, &HandEndPanel::sheetWanted, this, [this] {
        Sheet->showHands(table_.hands().sheet());
        Sheet->show();
        Sheet->raise();
    });
    Board->installEventFilter(this);
    // With tracking on, moves arrive even when no button is down, and boardMouse hands each one to
    // FollowPointer.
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
    // Both lists go by relative seat (user, right, opposite, left), and each rating stands 16
    // below its name.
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
    // Rows are 16 apart starting at 18, so the fourth row begins at 66 and still fits the box's
    // height of 89.
    for (int i = 0; i < 4; ++i) {
        ScoreNameLabels[i] =
            makeLabel(GroupBox2, QStringLiteral("Label%1").arg(12 + i), QString(), {8, 18 + 16 * i});
        ScoreLabels[i] =
            makeLabel(GroupBox2, QStringLiteral("Label%1").arg(16 + i), QString(), {150, 18 + 16 * i});
    }

    CheckBox5 = new QCheckBox(QStringLiteral("Sesli"), Board);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setGeometry(784, 104, 201, 17);
    // Set before the toggled signal is connected below, so loading the stored choice does not
    // write it back to the settings.
    CheckBox5->setChecked(session_.settings().soundOn());
    CheckBox3 = new QCheckBox(QStringLiteral("Sıra bana geldiğinde uyar"), Board);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setGeometry(784, 124, 201, 17);
    CheckBox3->setChecked(session_.settings().turnAlertOn());
    // Both choices are kept between runs, stored as soon as they change.
    connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) { session_.settings().setSoundOn(on); });
    connect(CheckBox3, &QCheckBox::toggled, this,
            [this](bool on) { session_.settings().setTurnAlertOn(on); });

    BitBtn1 = makeButton(Board, QStringLiteral("BitBtn1"), QStringLiteral("Oylama..."), {80, 8, 75, 25});
    // Character pictures beside the seats: user, right, opposite, left.
    const std::array<QRect, 4> seatPictureRects{QRect(368, 348, 50, 50), QRect(704, 232, 50, 50),
                                                QRect(368, 108, 50, 50), QRect(96, 232, 50, 50)};
    const std::array<int, 4> seatPictureNames{17, 15, 16, 14};
    for (int r = 0; r < 4; ++r) {
        SeatPictures[r] = makePicture(Board, QStringLiteral("Image%1").arg(seatPictureNames[r]),
                                      seatPictureRects[r], QString());
    }

    // The user's own picture opens the character picker.
    SeatPictures[0]->installEventFilter(this);
    SeatPictures[0]->setCursor(Qt::PointingHandCursor);
    SeatPictures[0]->setToolTip(QStringLiteral("Karakterinizi seçmek için tıklayın"));

    GroupBox1 = new ChatPanel(Board, session_);
    // A second pointer to the panel's own input, for code that works with the form; the panel
    // remains its holder.
    Edit1 = GroupBox1->Edit1;

    // Called when the controls above already exist, and before Board is put in the scene.
    styleBoardControls(Board);
    boardItem_ = scene_->addWidget(Board);
    View->setFocusProxy(Board);
}

void Form1::fitBoard() {
    View->setGeometry(rect());
    // The largest zoom that shows the whole board, centred; the margins stay table green.
    zoom_ = std::max(0.1, std::min(static_cast<double>(width()) / kDesignWidth,
                                   static_cast<double>(height()) / kDesignHeight));
    // Replaces the previous transform instead of multiplying it, so repeated resizes do not add
    // up.
    View->setTransform(QTransform::fromScale(zoom_, zoom_));
    View->centerOn(kDesignWidth / 2.0, kDesignHeight / 2.0);
}

// The fit has to come first, because renderBoard makes the tile pictures from the zoom_ it sets.
// Before SetUpBoard there are no tile pictures to remake.
void Form1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitBoard();
    if (boardReady_) {
        renderBoard();  // tile pictures are made for the zoomed pixel size
    }
}

// Goes from board to scene, to the view's viewport, to the window. The result is rounded to whole
// pixels, so at a zoom below 1 neighbouring board points can share one window point.
QPoint Form1::boardToWindow(QPoint boardPoint) const {
    const QPoint inView = View->mapFromScene(boardItem_->mapToScene(QPointF(boardPoint)));
    return View->viewport()->mapTo(this, inView);
}

// The same steps as boardToWindow in reverse. At zoom 0.5 one window pixel spans two board units,
// so a round trip may not return the exact starting point.
QPoint Form1::windowToBoard(QPoint windowPoint) const {
    const QPoint inView = View->viewport()->mapFrom(this, windowPoint);
    return boardItem_->mapFromScene(View->mapToScene(inView)).toPoint();
}

void Form1::SetUpBoard() {
    if (boardReady_) {
        return;
    }
    // Set before the render below, which skips the tiles while this is false. It also makes later
    // calls return at once, so the pictures are created a single time.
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
    renderBoard();
    // The first time ever at a table, how to play is shown once, beside the board.
    if (!session_.settings().howToPlayShown()) {
        // Noted before the help is shown, so it does not open by itself again even if the program
        // ends while it is up.
        session_.settings().setHowToPlayShown();
        // Beside the table, without taking the keyboard or the hover hints from it.
        Help->setAttribute(Qt::WA_ShowWithoutActivating, true);
        Help->show();
        // Put back so that a later opening of the same window can take the keyboard as usual.
        Help->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

// Notes where each rack picture stands, lets the table logic rearrange the rack, then starts the
// slide with the noted places. The boardReady_ test matters because the picture pointers are null
// before SetUpBoard.
void Form1::arrangeRack(rules::ArrangeKind kind) {
    if (!boardReady_ || !table_.CanArrange()) {
        return;
    }
    // Ends a running slide first, so that the places read below are resting places and not points
    // halfway along.
    slide_->finish();
    std::vector<TileSlide::Move> moves;
    for (int i = 0; i < table::kTileCount; ++i) {
        if (table::TilePosition::isRackSlot(table_.tiles()[i].Position)) {
            QLabel* picture = TilePictures[static_cast<std::size_t>(i)];
            moves.push_back({picture, picture->pos()});
        }
    }
    // The slide starts after the rearrangement, since any renderBoard call finishes a running
    // slide. If the table logic returns false, nothing moves.
    if (session_.table().ArrangeRack(kind)) {
        slide_->start(moves);
    }
}

void Form1::renderBoard() {
    // A slide under way ends first: the board puts every picture where it belongs now.
    slide_->finish();
    // Arrays in the board labels are in relative seat order, like the label arrays of the form. A
    // seat without a name gets a blank rating, whatever value is still stored for it.
    const table::BoardLabels& b = table_.board();
    for (std::size_t r = 0; r < 4; ++r) {
        setText(NameLabels[r], b.names[r]);
        setText(RatingLabels[r], b.names[r].empty() ? std::string() : b.ratings[r]);
        RatingLabels[r]->setStyleSheet(ratingStyle(b.ratingColours[r]));
        setText(ScoreNameLabels[r], b.scoreNames[r]);
        setText(ScoreLabels[r], b.scores[r]);
        // The marker counts from 1: a value of 3 shows Shapes[2], the opposite player's, and 0
        // hides all four.
        Shapes[r]->setVisible(b.turnMarker == static_cast<int>(r) + 1);
    }
    setText(Label3, b.centreCount);
    // Set directly and not through setText, whose adjustSize would shrink the label and lose the
    // centring in its fixed 140-wide box.
    OkeyLabel->setText(platform::fromWire(b.okeyName));
    Button1->setVisible(b.startVisible);
    const bool canArrange = table_.CanArrange();
    ArrangeGroupsButton->setEnabled(canArrange);
    ArrangePairsButton->setEnabled(canArrange);
    updateTurnClock();
    const table::HandLog& hands = table_.hands();
    // Rendering happens far more often than hands end, so the count is compared with the last one
    // seen and the panel is shown once per change. The count is remembered even if there is no
    // last hand to show.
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
    const bool dragging = table_.DraggedTile() != table::kNoTile || table_.DraggingPile();
    if (dragging != dropTargetsShown_) {
        dropTargetsShown_ = dragging;
        const table::TableLogic::DropTargets targets =
            dragging ? session_.table().dropTargets() : table::TableLogic::DropTargets{};
        DropOwnPile->setVisible(targets.ownPile);
        DropCentre->setVisible(targets.centre);
        DropIndicator->setVisible(targets.indicator);
        DropRack->setVisible(targets.rack);
    }

    const auto drag = table_.dragPictureAt();
    // Whenever the pile is not being dragged, its top picture goes back to the resting place, so a
    // cancelled draw needs no extra step.
    if (table_.DraggingPile() && drag) {
        Image12->move(tileCornerAt(*drag));
        Image12->raise();
    } else {
        Image12->move(centrePileTop().x, centrePileTop().y);
    }

    if (boardReady_) {
        static const table::BoardGeometry geometry = table::BoardGeometry::layout();
        const table::TileSet& tiles = table_.tiles();
        // Screen pixels per board unit: a screen scale of 2 at zoom 1.5 gives 3, so tiles are
        // drawn at the size they are really seen and stay sharp.
        const qreal ratio = Board->devicePixelRatioF() * zoom_;
        std::vector<int> toRaise;
        for (int i = 0; i < table::kTileCount; ++i) {
            QLabel* picture = TilePictures[static_cast<std::size_t>(i)];
            const int position = tiles[i].Position;
            QPoint at;
            // The order of these cases matters. A dragged or finishing tile is drawn at its moving
            // place whatever its Position says; only after those is a tile with no position
            // hidden, and the rest go to their place's corner.
            if (i == table_.DraggedTile() && drag) {
                at = tileCornerAt(*drag);
            } else if (i == table_.finishingPicture()) {
                at = tileCornerAt(table_.finishingPictureAt());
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
            // Packs picture number and mark into one value. Adding 1 lets picture 0 carry a sign
            // too (1 plain, -1 marked) and keeps its key apart from 0, which is what a label with
            // no stored property reads as.
            const int key = (shown + 1) * (okeyMark ? -1 : 1);
            // This runs for every tile at each render, also during a drag, so the pixmap is
            // replaced only when the picture, the mark or the ratio has changed.
            if (picture->property("picture").toInt() != key || picture->property("ratio").toReal() != ratio) {
                picture->setPixmap(okeyMark ? markedTilePicture(shown, ratio) : tilePicture(shown, ratio));
                picture->setProperty("picture", key);
                picture->setProperty("ratio", ratio);
            }
            picture->move(at);
            picture->setToolTip(table_.tileHintOn(i) ? platform::fromWire(table_.tileHint(i)) : QString());
            picture->show();
            // Hidden tiles have left the loop before this test, so a raise stamp that changed
            // meanwhile is still pending when the tile is shown again.
            if (table_.raisedAt(i) != renderedRaise_[static_cast<std::size_t>(i)]) {
                toRaise.push_back(i);
            }
        }
        // Bring tiles to the front in the order they were placed, the dragged one last of all.
        std::sort(toRaise.begin(), toRaise.end(),
                  [this](int a, int c) { return table_.raisedAt(a) < table_.raisedAt(c); });
        // Each raise puts a tile above all others, so going from low stamp to high leaves the
        // newest on top: with stamps 7 and 9, the tile with 9 ends above.
        for (int i : toRaise) {
            TilePictures[static_cast<std::size_t>(i)]->raise();
            renderedRaise_[static_cast<std::size_t>(i)] = table_.raisedAt(i);
        }
        // Repeated at every render, whether or not its stamp changed, because the raises above
        // could have covered it.
        if (table_.DraggedTile() != table::kNoTile) {
            TilePictures[static_cast<std::size_t>(table_.DraggedTile())]->raise();
        }
    }
}

// Shows the running turn's time beside the marker of the seat whose turn it is. A marker outside 1
// to 4, or a deadline equal to the start, means there is no time to show, and the ticking stops as
// well.
void Form1::updateTurnClock() {
    const table::BoardLabels& b = table_.board();
    const int seat = b.turnMarker;
    if (seat < 1 || seat > 4 || b.turnDeadlineMs == b.turnStartedMs) {
        Clock1->hide();
        clockTick_->stop();
        return;
    }
    // Beside each seat's marker: below the side arrows, right of the upright ones.
    static constexpr std::array<QPoint, 4> places{QPoint(470, 323), QPoint(587, 268), QPoint(470, 147),
                                                  QPoint(235, 268)};
    // As a signed difference, a passed deadline comes out negative. It also holds if a 32-bit
    // millisecond counter wraps: a deadline of 500 with the clock at 4294967000 gives 796 left.
    const auto left = static_cast<std::int32_t>(b.turnDeadlineMs - session_.clock().nowMs());
    const auto total = static_cast<std::int32_t>(b.turnDeadlineMs - b.turnStartedMs);
    Clock1->move(places[static_cast<std::size_t>(seat - 1)]);
    // The time left can exceed the turn's length when the clock reads earlier than the recorded
    // start; taking the larger keeps the whole from being smaller than the part.
    Clock1->setTime(left, std::max(total, left));
    Clock1->show();
    Clock1->raise();
    // Sounds for the user's own seat while time remains. The turn's start time serves as its
    // identity, so further ticks and renders in the same turn stay silent. The warning is asked
    // for after setTime has passed on the new time.
    if (seat == 1 && Clock1->warning() && left > 0 && warnedTurn_ != b.turnStartedMs) {
        warnedTurn_ = b.turnStartedMs;
        PlayGameSound(app::GameSound::YourTurn);  // a reminder: the user's time is nearly up
    }
    // Starting an active timer would restart its interval, and frequent renders, as in a drag,
    // could then hold the next tick back.
    if (!clockTick_->isActive()) {
        clockTick_->start();
    }
}

// Receives events of two watched widgets, the user's own picture and Board. Returning true ends
// the handling there, so Board's own mouse handlers do not run for presses, moves and releases.
bool Form1::eventFilter(QObject* watched, QEvent* e) {
    if (watched == SeatPictures[0] && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        emit characterPickerWanted(
            QRect(SeatPictures[0]->mapToGlobal(QPoint(0, 0)), SeatPictures[0]->size()));
        return true;
    }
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
    // raise() moves a widget to the end of its parent's child list, so this list follows the
    // stacking that renderBoard sets up and walking it backwards meets the topmost tile first.
    const QObjectList& stack = Board->children();  // bottom to top
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto* tile = qobject_cast<QLabel*>(*it);
        if (tile == nullptr || !tile->isVisible() || !tile->geometry().contains(help->pos()) ||
            std::find(TilePictures.begin(), TilePictures.end(), tile) == TilePictures.end()) {
            continue;
        }
        // Stops at the topmost tile even if it has no hint, so the hint of a tile covered by it is
        // not shown in its place.
        if (tile->toolTip().isEmpty()) {
            break;
        }
        // Passing the tile's rectangle makes the hint go away once the pointer leaves that tile.
        QToolTip::showText(help->globalPos(), tile->toolTip(), Board, tile->geometry(), kHintHidePauseMs);
        return true;
    }
    QToolTip::hideText();
    e->ignore();
    return true;
}

// The graphics view has already undone the zoom, so the position is in board coordinates and can
// be compared directly with the pictures' geometry.
void Form1::boardMouse(QEvent* e) {
    const auto* mouse = static_cast<QMouseEvent*>(e);
    const QPoint p = mouse->position().toPoint();
    const table::Point at{p.x(), p.y()};
    if (e->type() == QEvent::MouseMove) {
        session_.table().FollowPointer(at);
        return;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        // Only the left button's release drops something; letting go of another button leaves a
        // running drag as it is.
        if (mouse->button() != Qt::LeftButton) {
            return;
        }
        Board->unsetCursor();
        // Which release to call is decided by the table's state at this moment. Any left release
        // without a pile drag goes to Image1MouseUp, even when no tile is held, so that method has
        // to accept such a call.
        if (session_.table().DraggingPile()) {
            session_.table().Image12MouseUp(at);
        } else {
            session_.table().Image1MouseUp(at);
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
        // The null test covers presses made before SetUpBoard, when the array is still empty.
        return t != nullptr && t->isVisible() && t->geometry().contains(p);
    });
    // Tiles are tried before the pile, so where a tile lies over the centre picture the press
    // belongs to the tile.
    if (onTile) {
        session_.table().Image1MouseDown(button, at);
    } else if (Image12->geometry().contains(p)) {
        session_.table().Image12MouseDown(button);
    }
    // Asked after the press was passed on: the cursor changes only if the table logic really began
    // a drag. The left button's release sets it back.
    if (session_.table().DraggedTile() != table::kNoTile || session_.table().DraggingPile()) {
        Board->setCursor(Qt::PointingHandCursor);
    }
}

// Both arrays go by relative seat. A character without a picture leaves its box empty, which also
// removes the picture of someone who sat there before.
void Form1::seatPicturesChanged() {
    const std::array<int, 4>& characters = session_.seatCharacters();
    for (std::size_t r = 0; r < 4; ++r) {
        QLabel* box = SeatPictures[r];
        const QPixmap picture = characterPicture(characters[r]);
        if (picture.isNull()) {
            box->clear();
            continue;
        }
        box->setPixmap(picture);
        // The other three boxes keep the 50 x 50 size given in buildBoard.
        if (r == 0) {
            box->resize(picture.size());  // Image17 sizes itself to its picture
        }
    }
}

}  // namespace zarn::ui
