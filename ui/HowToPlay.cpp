/*
 * Builds the help dialog from a table of steps, each naming a start place, a tile, a target place
 * and a text. stepPicture paints one step into a pixmap, using drawPlace for the places and tile
 * for the tile pictures. The constructor sets each picture beside its text in a grid and keeps
 * both labels in Steps. The pictures are painted once, during construction.
 */
#include "ui/HowToPlay.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarn::ui {

namespace {

// CentrePile and Centre look the same when drawn, and differ only in serving as start or target.
// LeftPile and OwnPile share a frame, but only LeftPile holds a tile.
enum class Place { Rack, CentrePile, LeftPile, OwnPile, Centre, Indicator };

// The number is padded to two digits, so 8 loads tile08.png and 53 loads tile53.png.
QPixmap tile(int picture) {
    return QPixmap(QStringLiteral(":/tiles/tile%1.png").arg(picture, 2, 10, QLatin1Char('0')));
}

// A place as the board shows it, 60 x 60 at most.
void drawPlace(QPainter& p, Place place, QPoint at) {
    switch (place) {
        case Place::Rack: {
            const QPixmap rack(QStringLiteral(":/board/rack.png"));
            // The left 110 x 77 part of the rack picture is scaled to 80 x 56, which keeps its
            // proportions. It starts 10 pixels left of the given point, so callers must leave room
            // there.
            p.drawPixmap(QRect(at.x() - 10, at.y() + 2, 80, 56), rack, QRect(0, 0, 110, 77));
            break;
        }
        case Place::CentrePile:
        case Place::Centre:
            p.drawPixmap(at, QPixmap(QStringLiteral(":/board/frame_centre.png")));
            p.drawPixmap(at + QPoint(5, 5), tile(53));
            break;
        case Place::LeftPile:
        case Place::OwnPile:
            p.drawPixmap(at, QPixmap(QStringLiteral(":/board/frame_discard.png")));
            if (place == Place::LeftPile) {
                p.drawPixmap(at + QPoint(5, 5), tile(25));
            }
            break;
        case Place::Indicator:
            p.drawPixmap(at, QPixmap(QStringLiteral(":/board/frame_indicator.png")));
            p.drawPixmap(at + QPoint(5, 5), tile(8));
            break;
    }
}

// The tile that moves, an arrow, and the place it goes, lit as the board lights it in a drag.
QPixmap stepPicture(Place from, int movingTile, Place to) {
    QPixmap picture(QSize(230, 64));
    picture.fill(QColor(0, 128, 0));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (from == Place::Rack) {
        drawPlace(p, Place::Rack, QPoint(8, 2));
        p.drawPixmap(QPoint(18, 8), tile(movingTile));
    } else {
        // movingTile counts only for moves from the rack. A pile is drawn with its own fixed tile,
        // so the 53 and 25 in the step table have to match the numbers in drawPlace.
        drawPlace(p, from, QPoint(8, 3));
    }
    QPainterPath arrow;
    arrow.moveTo(88, 32);
    arrow.lineTo(136, 32);
    p.setPen(QPen(QColor(255, 233, 168), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arrow);
    p.setBrush(QColor(255, 233, 168));
    p.setPen(Qt::NoPen);
    // The head's base at x = 132 lies behind the line's end at 136, so no gap shows between them.
    p.drawPolygon(QPolygon({QPoint(146, 32), QPoint(132, 22), QPoint(132, 42)}));
    const QPoint target(160, 3);
    drawPlace(p, to, target);
    // The highlight comes last and its fill is nearly transparent, so the place stays visible
    // beneath it. The rack is drawn wider than the frames and gets a wider outline.
    p.setBrush(QColor(255, 221, 87, 45));
    p.setPen(QPen(QColor(255, 221, 87, 235), 3));
    p.drawRoundedRect(QRect(target - QPoint(3, 3), QSize(to == Place::Rack ? 67 : 55, 63)), 7, 7);
    return picture;
}

}  // namespace

HowToPlay::HowToPlay(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HowToPlay"));
    setWindowTitle(QStringLiteral("Nasıl Oynanır"));
    // The order here is the order of the rows on screen. The texts are UTF-8 bytes and are
    // converted as such below.
    const struct {
        Place from;
        int tile;
        Place to;
        const char* text;
    } steps[] = {
        {Place::CentrePile, 53, Place::Rack,
         "Taş çekmek: sıra size gelince ortadaki destenin üstündeki taşı ıstakanıza sürükleyin."},
        {Place::LeftPile, 25, Place::Rack,
         "Taş almak: ya da solunuzdaki oyuncunun attığı taşı (sol alttaki yığın) ıstakanıza sürükleyin."},
        {Place::Rack, 30, Place::OwnPile,
         "Taş atmak: on beş taşınız varken bir taşı sağ alttaki yığınınıza bırakın; sıra sağınızdakine "
         "geçer."},
        {Place::Rack, 46, Place::Centre,
         "Bitirmek: ıstakanız seri ve perlerle (ya da yedi çiftle) dizilince son taşı ortadaki desteye "
         "bırakın."},
        {Place::Rack, 8, Place::Indicator,
         "Gösterge: elin başında göstergenin eşi sizdeyse onu göstergenin üstüne bırakın; diğerleri birer "
         "puan "
         "kaybeder."},
    };
    // The grid has no parent until addLayout hands it to the dialog's main layout; the labels
    // belong to the dialog from the start.
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& s : steps) {
        Step step;
        step.picture = new QLabel(this);
        step.picture->setPixmap(stepPicture(s.from, s.tile, s.to));
        step.text = new QLabel(QString::fromUtf8(s.text), this);
        step.text->setWordWrap(true);
        // A wrapping label can shrink to a very narrow column, so this keeps the lines readable.
        step.text->setMinimumWidth(300);
        grid->addWidget(step.picture, row, 0);
        grid->addWidget(step.text, row, 1);
        Steps.push_back(step);
        ++row;
    }
    auto* more = new QLabel(
        QStringLiteral(
            "Taşları ıstakada sürükleyerek dizin; bir boşluk grupları ayırır. Sağ tıklamak taşı ters "
            "çevirir. Bir taşı sürüklerken bırakabileceğiniz yerler sarı yanar. Bu pencere F1 ile "
            "yeniden açılır."),
        this);
    more->setWordWrap(true);
    auto* close = new QPushButton(QStringLiteral("Tamam"), this);
    // As the default button it lets Enter close the window.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(more);
    layout->addWidget(close, 0, Qt::AlignRight);
}

}  // namespace zarn::ui
