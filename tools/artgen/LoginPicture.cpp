/*
 * Paints the login window's background and cuts it out against a key colour. loginPicture() draws
 * on a transparent image, the felt panel first because everything later lies on top of it, and
 * flattenOnKey() then makes every pixel opaque. Strips, labels and buttons take their places from
 * the rectangles in LoginPicture.h and follow them when those change. The tile fan, the title and
 * the tray have coordinates of their own and have to be moved by hand.
 */
#include "LoginPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ArtOutput.h"
#include "Ornaments.h"
#include "Palette.h"
#include "Text.h"
#include "Tiles.h"

namespace zarn::artgen {
namespace {

constexpr QSize kLoginSize(449, 267);

// Puts the anti-aliased drawing onto the key colour with a hard edge: a pixel at least half
// covered becomes opaque (its soft edge blended into a dark outline colour), any other pixel
// becomes the key colour. A soft edge blended into red would show as a pink fringe once the key
// colour is cut out. No pixel inside the outline may be the key colour itself.
QImage flattenOnKey(const QImage& art) {
    const QRgb key = loginKeyColor().rgb();
    const QColor edge(40, 22, 6);
    QImage out(art.size(), QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < art.width(); ++x) {
            const QRgb px = src[x];  // premultiplied
            const int a = qAlpha(px);
            if (a < 128) {
                dst[x] = key;
                continue;
            }
            // Premultiplied channels already contain colour times alpha, so only the outline
            // colour's share is added; the 127 rounds to nearest. At alpha 128, inv is 127 and the
            // edge adds 20, 11 and 3 to red, green and blue. A premultiplied channel never exceeds
            // its alpha, so the sums stay within 255.
            const int inv = 255 - a;
            QRgb rgb =
                qRgb(qRed(px) + (edge.red() * inv + 127) / 255, qGreen(px) + (edge.green() * inv + 127) / 255,
                     qBlue(px) + (edge.blue() * inv + 127) / 255);
            // An opaque pure red pixel comes through the blend unchanged and would become a hole
            // in the window. One step less red looks the same but no longer matches the key.
            if (rgb == key) {
                rgb = qRgb(0xFE, 0x00, 0x00);
            }
            dst[x] = rgb;
        }
    }
    return out;
}

void paintInputStrip(QPainter& p, const QRect& strip) {
    const QRectF r(strip);
    // The border lies outside the strip, so the strip itself stays sky blue under its edit box.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 30, 15, 170));
    p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 3, 3);
    // This lighter plate reaches 1 pixel out at the top and left but 2 at the bottom and right, so
    // the dark plate stays uncovered only along the top and left. That makes the strip look
    // sunken.
    p.setBrush(QColor(200, 240, 200, 60));
    p.drawRoundedRect(r.adjusted(-1, -1, 2, 2), 2.5, 2.5);
    p.setBrush(skyBlue());
    p.drawRect(r);
    // The shadow fades out over the top 4 pixels; below that the gradient continues with its last,
    // fully transparent colour.
    QLinearGradient inset(0, r.top(), 0, r.top() + 4);
    inset.setColorAt(0.0, QColor(0, 40, 80, 70));
    inset.setColorAt(1.0, QColor(0, 40, 80, 0));
    p.setBrush(inset);
    p.drawRect(r);
}

// The text is right-aligned in a box that ends 8 pixels before the strip: for a strip at x = 168
// it spans 18 to 160. The box extends 2 pixels above and below the strip, so both share one
// vertical centre and the label lines up with the input.
void paintLabel(QPainter& p, const QString& text, const QRect& strip) {
    const QRectF box(strip.left() - 150, strip.top() - 2, 142, strip.height() + 4);
    p.setFont(artFont(FontStyle::SansBold, 11));
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(box.translated(0.8, 0.8), Qt::AlignRight | Qt::AlignVCenter, text);
    p.setPen(QColor(0xFF, 0xF3, 0xC8));
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
}

enum class ButtonTone { Brass, Ivory };

void paintButton(QPainter& p, const QRect& place, const QString& caption, ButtonTone tone) {
    // The half-pixel inset puts the 1-pixel outline exactly on whole pixels and inside the given
    // rectangle: a left edge of 158 becomes 158.5, and the pen covers 158 to 159.
    const QRectF r = QRectF(place).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(r.translated(1.0, 1.2), 4, 4);

    // Both tones change colour abruptly between 0.48 and 0.52, which reads as a glossy reflection
    // across the middle of the button.
    QLinearGradient body(0, r.top(), 0, r.bottom());
    if (tone == ButtonTone::Brass) {
        body.setColorAt(0.0, QColor(0xFF, 0xF1, 0xB8));
        body.setColorAt(0.48, goldMiddle());
        body.setColorAt(0.52, QColor(0xD9, 0xA0, 0x2C));
        body.setColorAt(1.0, QColor(0xB5, 0x7C, 0x14));
    } else {
        body.setColorAt(0.0, ivoryTop());
        body.setColorAt(0.48, ivoryMiddle());
        body.setColorAt(0.52, ivoryBottom());
        body.setColorAt(1.0, tileSideDark());
    }
    p.setPen(QPen(QColor(60, 35, 5, 230), 1.0));
    p.setBrush(body);
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
    p.drawLine(QPointF(r.left() + 3, r.top() + 1.2), QPointF(r.right() - 3, r.top() + 1.2));

    // Bold where the caption fits at a readable size, else the lighter cut, which is narrower.
    const QRectF textBox = r.adjusted(3, 0, -3, 0);
    QFont font = fittedFont(caption, FontStyle::CondensedBold, textBox, 12, 9);
    if (!textFits(caption, font, textBox)) {
        font = fittedFont(caption, FontStyle::Condensed, textBox, 11, 8);
    }
    p.setFont(font);
    // A pale copy 0.8 pixels lower goes first, so the dark caption on top looks engraved.
    p.setPen(QColor(255, 255, 255, 120));
    p.drawText(r.translated(0, 0.8), Qt::AlignCenter, caption);
    p.setPen(QColor(0x3A, 0x22, 0x06));
    p.drawText(r, Qt::AlignCenter, caption);
}

// A finished hand laid out on a small tray: a run, a set, another run and a false okey in its place.
void paintHandStrip(QPainter& p, const QRectF& tray) {
    p.setPen(QPen(QColor(40, 20, 5, 200), 1.0));
    QLinearGradient wood(0, tray.top(), 0, tray.bottom());
    wood.setColorAt(0.0, woodLight());
    wood.setColorAt(1.0, woodDark());
    p.setBrush(wood);
    p.drawRoundedRect(tray, 4, 4);

    // Negative entries are gaps between the groups, not pictures; they must never reach
    // paintTile().
    const int hand[] = {tilePicture(3, 2),
                        tilePicture(4, 2),
                        tilePicture(5, 2),
                        -1,
                        tilePicture(9, 1),
                        tilePicture(9, 3),
                        tilePicture(9, 4),
                        -1,
                        tilePicture(10, 4),
                        tilePicture(11, 4),
                        tilePicture(12, 4),
                        tilePicture(13, 4),
                        -1,
                        tilePicture(1, 3),
                        tilePicture(1, 1),
                        kFalseOkeyPicture};
    const qreal scale = 0.6;
    const qreal step = kTileWidth * scale;
    // The total is measured first so that the row can be centred on the tray. With tiles 40 wide,
    // a step is 24 and a gap 10.8, so 13 tiles and 3 gaps take 344.4 pixels. Both loops must use
    // the same widths, or the row drifts off centre.
    qreal width = 0;
    for (const int picture : hand) {
        width += picture < 0 ? step * 0.45 : step;
    }
    qreal x = tray.center().x() - width / 2;
    for (const int picture : hand) {
        if (picture < 0) {
            x += step * 0.45;
            continue;
        }
        p.save();
        // The tiles' lower edge ends 6 pixels below the tray's top, so they seem to stand in it.
        p.translate(x, tray.top() - kTileHeight * scale + 6);
        p.scale(scale, scale);
        paintTile(p, picture);
        p.restore();
        x += step;
    }
}

}  // namespace

QImage loginPicture() {
    // The art needs an alpha channel, since flattenOnKey() decides from each pixel's coverage what
    // belongs to the window's shape.
    QImage art(kLoginSize, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paintFeltPanel(p, QRectF(1, 1, kLoginSize.width() - 2, kLoginSize.height() - 2), 26);

    paintLabel(p, QStringLiteral("Kullanıcı Adı"), kLoginUserStrip);
    paintLabel(p, QStringLiteral("Şifre"), kLoginPasswordStrip);
    paintInputStrip(p, kLoginUserStrip);
    paintInputStrip(p, kLoginPasswordStrip);

    paintButton(p, kLoginConnect, QStringLiteral("Bağlan"), ButtonTone::Brass);
    paintButton(p, kLoginQuit, QStringLiteral("Oyunu Kapat"), ButtonTone::Ivory);
    paintButton(p, kLoginRegister, QStringLiteral("Yeni Kullanıcı Oluştur"), ButtonTone::Ivory);
    paintButton(p, kLoginVersion, QStringLiteral("Son sürümü mü kullanıyorum?"), ButtonTone::Ivory);

    paintTileFan(p, QPointF(80, 206), 52, {tilePicture(13, 1), tilePicture(13, 2), tilePicture(13, 4)}, 26,
                 1.0);
    paintTitle(p, QRectF(292, 84, 140, 40), 44, QStringLiteral("Zarn"));
    paintTitle(p, QRectF(292, 126, 140, 40), 44, QStringLiteral("Okey"));
    paintHandStrip(p, QRectF(30, 232, 389, 12));
    // Painting has to be finished before the pixels are read.
    p.end();
    return flattenOnKey(art);
}

// PNG is lossless, so the key colour reaches the file exactly; a lossy format would blur it into
// its neighbours.
void writeLoginPicture(ArtOutput& out) {
    out.savePng(QStringLiteral("login/background.png"), loginPicture());
}

}  // namespace zarn::artgen
