/*
 * Composes a mock game screen on one canvas, painting from back to front: cloth first, then
 * banner, racks and frames, then the tiles that lie on them. One painter is handed to the small
 * drawing helpers, which leave their pen, brush and font set in it, so a helper has to choose the
 * settings it depends on. The positions are fixed pixels on the 1000 x 760 canvas and do not adapt
 * to another size. Saving builds the whole picture anew.
 */
#include "Preview.h"

#include <QLinearGradient>
#include <QPainter>

#include "Banner.h"
#include "BoardPictures.h"
#include "Materials.h"
#include "Text.h"
#include "Tiles.h"

namespace zarn::artgen {
namespace {

// Top-left corners in canvas pixels. Tiles are placed relative to the rack and frame corners, so
// moving one of these takes its tiles along, while the captions have coordinates of their own and
// must be moved separately.
constexpr QPoint kRack(136, 400);
constexpr QPoint kOppositeRack(280, 88);
constexpr QPoint kLeftRack(120, 152);
constexpr QPoint kRightRack(760, 152);
constexpr QPoint kIndicator(368, 224);
constexpr QPoint kCentre(488, 224);
constexpr QPoint kOppositePile(176, 144);
constexpr QPoint kRightPile(672, 144);
constexpr QPoint kLeftPile(176, 320);
constexpr QPoint kOwnPile(664, 320);

void drawTile(QPainter& p, QPoint at, int picture) {
    p.drawImage(at, tileImage(picture));
}

// The point is the top-left corner of the text box, not the baseline. Pen and font are set on
// every call because the buttons leave a black pen behind.
void drawText(QPainter& p, QPoint at, const QString& text, bool bold = false) {
    p.setFont(artFont(bold ? FontStyle::SansBold : FontStyle::Sans, 12));
    p.setPen(Qt::white);
    p.drawText(QRect(at, QSize(300, 16)), Qt::AlignLeft | Qt::AlignTop, text);
}

// A plain push button, standing in for the widget the window will really show there.
void drawButton(QPainter& p, const QRect& r, const QString& caption) {
    QLinearGradient body(0, r.top(), 0, r.bottom());
    body.setColorAt(0.0, QColor(0xF6, 0xF6, 0xF6));
    body.setColorAt(1.0, QColor(0xD8, 0xD8, 0xD8));
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.setBrush(body);
    // The half-pixel inset puts the one-pixel pen on pixel centres; on whole coordinates
    // antialiasing would smear the line over two rows or columns.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setFont(artFont(FontStyle::Sans, 12));
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, caption);
}

void drawScorePanel(QPainter& p) {
    const QRect box(784, 8, 201, 89);
    p.setPen(QColor(255, 255, 255, 160));
    // The button drawn before this panel leaves its gradient in the painter, which would otherwise
    // fill the frame.
    p.setBrush(Qt::NoBrush);
    // The top edge is lowered to y = 14.5 (8 + 6.5) so that it runs behind the heading, whose text
    // box spans y 6 to 22.
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 6.5, -0.5, -0.5), 3, 3);
    p.fillRect(QRect(792, 6, 128, 14), QColor(0, 0, 0, 0));
    drawText(p, QPoint(794, 6), QStringLiteral("Bu Oyundaki Puanlar"), true);
    const char* names[] = {"zeynep:", "okeyci_34:", "mert:", "ayse:"};
    const int scores[] = {7, 5, 7, 6};
    // Rows are 17 pixels apart: their tops are 26, 43, 60 and 77, and the last text box ends at
    // 93, just above the frame's bottom line at 96.5.
    for (int i = 0; i < 4; ++i) {
        drawText(p, QPoint(796, 26 + 17 * i), QString::fromLatin1(names[i]));
        drawText(p, QPoint(930, 26 + 17 * i), QString::number(scores[i]));
    }
}

}  // namespace

QImage previewImage() {
    QImage image(1000, 760, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // A new QImage holds undefined pixels, so this fill must cover the whole canvas before
    // anything else is drawn. The brush repeats the texture across it.
    p.fillRect(image.rect(), QBrush(feltTexture(128, 5)));

    p.drawImage(QPoint(208, 8), bannerImage());
    drawButton(p, QRect(8, 8, 67, 25), QStringLiteral("Kalk"));
    drawText(p, QPoint(8, 44), QStringLiteral("Masa Adı:  akşam masası"));
    drawText(p, QPoint(8, 60), QStringLiteral("Oyun Türü:  Puanlı"));
    drawText(p, QPoint(8, 76), QStringLiteral("Kaçtan Düşülecek:  7"));
    drawScorePanel(p);

    p.drawImage(kOppositeRack, edgeRackImage(EdgeRack::Opposite));
    p.drawImage(kLeftRack, edgeRackImage(EdgeRack::Left));
    p.drawImage(kRightRack, edgeRackImage(EdgeRack::Right));

    p.drawImage(kIndicator, frameImage(FrameKind::Indicator));
    // The frame goes down first and the tile sits 5 pixels in from its corner, leaving the frame's
    // edge visible; the discard piles use the same offset.
    drawTile(p, kIndicator + QPoint(5, 5), tilePicture(6, 2));
    p.drawImage(kCentre, frameImage(FrameKind::Centre));
    drawTile(p, kCentre + QPoint(5, 5), kBlankTilePicture);
    drawText(p, QPoint(504, 200), QStringLiteral("48"), true);

    for (const QPoint at : {kOppositePile, kRightPile, kLeftPile, kOwnPile}) {
        p.drawImage(at, frameImage(FrameKind::Discard));
    }
    drawTile(p, kOppositePile + QPoint(5, 5), tilePicture(11, 1));
    drawTile(p, kRightPile + QPoint(5, 5), tilePicture(3, 3));
    drawTile(p, kLeftPile + QPoint(5, 5), tilePicture(8, 4));
    drawTile(p, kOwnPile + QPoint(5, 5), tilePicture(13, 2));

    drawText(p, QPoint(423, 368), QStringLiteral("zeynep"), true);
    drawText(p, QPoint(423, 384), QStringLiteral("1520"));
    drawText(p, QPoint(648, 248), QStringLiteral("okeyci_34"), true);
    drawText(p, QPoint(648, 264), QStringLiteral("1388"));
    drawText(p, QPoint(423, 112), QStringLiteral("mert"), true);
    drawText(p, QPoint(423, 128), QStringLiteral("1701"));
    drawText(p, QPoint(152, 248), QStringLiteral("ayşe"), true);
    drawText(p, QPoint(152, 264), QStringLiteral("1455"));
    p.drawImage(QPoint(448, 320), turnMarkerImage(Direction::Down));

    p.drawImage(kRack, rackImage(kRackSize));
    // The user's hand after a draw: a run, a set, pairs, the okey (red 7), a false okey and one
    // tile turned face down.
    const std::pair<int, int> hand[] = {
        {0, tilePicture(3, 4)},  {1, tilePicture(4, 4)},   {2, tilePicture(5, 4)},  {4, tilePicture(9, 1)},
        {5, tilePicture(9, 2)},  {6, tilePicture(9, 3)},   {8, tilePicture(12, 3)}, {9, tilePicture(13, 3)},
        {10, tilePicture(1, 3)}, {12, tilePicture(7, 2)},  {13, kFalseOkeyPicture}, {16, tilePicture(2, 1)},
        {17, tilePicture(2, 2)}, {19, tilePicture(10, 4)}, {20, kBlankTilePicture},
    };
    for (const auto& [slot, picture] : hand) {
        // Slots count from 0 along the upper row, 15 to a row, then continue on the lower one.
        // Slot 17 gives column 17 % 15 = 2 on the lower row; slots left out of the list, such as 3
        // and 7, stay empty.
        const int column = slot % 15;
        const int top = slot < 15 ? kRackUpperTop : kRackLowerTop;
        drawTile(p, kRack + QPoint(kRackSlotLeft + kRackSlotWidth * column, top), picture);
    }

    drawButton(p, QRect(784, 400, 65, 25), QStringLiteral("Göster"));
    drawButton(p, QRect(784, 448, 67, 25), QStringLiteral("Çifte Git"));
    return image;
}

// The format is PNG whatever the file name ends in; the result is false when the image cannot be
// saved.
bool writePreview(const QString& file) {
    return previewImage().save(file, "PNG");
}

}  // namespace zarn::artgen
