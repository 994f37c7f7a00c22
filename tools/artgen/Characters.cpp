#include "Characters.h"

#include <QPainter>
#include <QRadialGradient>
#include <array>

#include "ArtOutput.h"
#include "Emoji.h"
#include "Palette.h"

namespace zarn::artgen {

namespace {

// People first, then animals. Number 21, what a player shows before choosing, is the neutral
// person.
const std::array<char32_t, kCharacterCount> kCharacters{
    0x1F468,  //  0 man
    0x1F469,  //  1 woman
    0x1F474,  //  2 old man
    0x1F475,  //  3 old woman
    0x1F466,  //  4 boy
    0x1F467,  //  5 girl
    0x1F9D4,  //  6 bearded man
    0x1F471,  //  7 blond person
    0x1F472,  //  8 man with cap
    0x1F473,  //  9 man with turban
    0x1F9D5,  // 10 woman with headscarf
    0x1F46E,  // 11 police officer
    0x1F477,  // 12 construction worker
    0x1F482,  // 13 guard
    0x1F478,  // 14 princess
    0x1F934,  // 15 prince
    0x1F385,  // 16 Santa
    0x1F9D9,  // 17 mage
    0x1F9DB,  // 18 vampire
    0x1F9DC,  // 19 merperson
    0x1F9DA,  // 20 fairy
    0x1F9D1,  // 21 person
    0x1F9DE,  // 22 genie
    0x1F920,  // 23 cowboy
    0x1F977,  // 24 ninja
    0x1F921,  // 25 clown
    0x1F47B,  // 26 ghost
    0x1F916,  // 27 robot
    0x1F47D,  // 28 alien
    0x1F436,  // 29 dog
    0x1F431,  // 30 cat
    0x1F42D,  // 31 mouse
    0x1F439,  // 32 hamster
    0x1F430,  // 33 rabbit
    0x1F98A,  // 34 fox
    0x1F43B,  // 35 bear
    0x1F43C,  // 36 panda
    0x1F428,  // 37 koala
    0x1F42F,  // 38 tiger
    0x1F981,  // 39 lion
    0x1F42E,  // 40 cow
    0x1F437,  // 41 pig
    0x1F438,  // 42 frog
    0x1F435,  // 43 monkey
    0x1F414,  // 44 chicken
    0x1F427,  // 45 penguin
    0x1F989,  // 46 owl
    0x1F43A,  // 47 wolf
    0x1F434,  // 48 horse
    0x1F984,  // 49 unicorn
    0x1F432,  // 50 dragon
    0x1F419,  // 51 octopus
    0x1F422,  // 52 turtle
    0x1F98B,  // 53 butterfly
    0x1F41D,  // 54 bee
};

}  // namespace

QImage characterPicture(int n) {
    QImage image(kCharacterSide, kCharacterSide, QImage::Format_RGB32);
    image.fill(tableGreen());
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A shaded felt disc with a thin brass rim, the character standing on it. The corners stay
    // exactly the table's green.
    const QRectF disc(2.5, 2.5, 45, 45);
    QRadialGradient shade(QPointF(22, 19), 28);
    shade.setColorAt(0.0, QColor(0x1E, 0x9A, 0x3C));
    shade.setColorAt(1.0, QColor(0x04, 0x55, 0x16));
    p.setPen(QPen(goldMiddle(), 1.4));
    p.setBrush(shade);
    p.drawEllipse(disc);
    const char32_t codePoint = kCharacters[static_cast<std::size_t>(n)];
    p.drawImage(QPoint(7, 6), emojiImage(QString::fromUcs4(&codePoint, 1), 36, 0));
    return image;
}

void writeCharacterPictures(ArtOutput& out) {
    checkEmojiFont();
    for (int n = 0; n < kCharacterCount; ++n) {
        out.savePng(QStringLiteral("characters/character%1.png").arg(n, 2, 10, QLatin1Char('0')),
                    characterPicture(n));
    }
}

}  // namespace zarn::artgen
