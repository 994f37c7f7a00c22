#include "Smileys.h"

#include <QPainter>
#include <array>

#include "ArtOutput.h"
#include "Emoji.h"

namespace zarn::artgen {

namespace {

// The face each picture number shows, chosen after the code character that calls it up in the
// chat (":8" sunglasses, ":A" angry, ":C" crying, ":L" in love, ":P" tongue, ":Z" asleep, ...).
const std::array<char32_t, kSmileyCount> kSmileyFaces{
    0x1F635,  //  0 :X  dizzy
    0x1F60E,  //  1 :8  sunglasses
    0x1F61E,  //  2 :(  sad (and every code without a picture of its own)
    0x1F642,  //  3 :1  slight smile
    0x1F609,  //  4 :2  wink
    0x1F610,  //  5 :9  neutral
    0x1F621,  //  6 :A  angry
    0x1F62C,  //  7 :B  grimace
    0x1F622,  //  8 :C  crying
    0x1F633,  //  9 :E  embarrassed
    0x1F624,  // 10 :F  fuming
    0x1F601,  // 11 :G  grin
    0x1F910,  // 12 :M  mouth zipped
    0x1F607,  // 13 :I  innocent
    0x1F604,  // 14 :3  smile
    0x1F61C,  // 15 :J  joking wink
    0x1F60D,  // 16 :L  in love
    0x1F61B,  // 17 :P  tongue
    0x1F603,  // 18 :D  big smile
    0x1F971,  // 19 :Y  yawn
    0x1F60A,  // 20 :)  smile
    0x1F62E,  // 21 :O  surprised
    0x1F917,  // 22 :H  hug
    0x1F644,  // 23 :R  rolling eyes
    0x1F914,  // 24 :T  thinking
    0x1F606,  // 25 :4  laughing
    0x1F643,  // 26 :U  upside down
    0x1F608,  // 27 :V  devilish
    0x1F61F,  // 28 :W  worried
    0x1F602,  // 29 :5  tears of joy
    0x1F923,  // 30 :6  rolling with laughter
    0x1F634,  // 31 :Z  asleep
    0x1F605,  // 32 :7  sweat smile
    0x1F618,  // 33 :K  kiss
};

// The chat display control's 35 tokens, in its table order.
const std::array<char32_t, kSmiliesTokenCount> kTokenFaces{
    0x1F644,  //  0 8-|  rolling eyes
    0x1F615,  //  1 :-/  confused
    0x1F62E,  //  2 :O   surprised
    0x1F608,  //  3 >:)  devilish
    0x1F607,  //  4 0:)  angel
    0x1F922,  //  5 :-&  sick
    0x1F971,  //  6 (:|  yawn
    0x1F92A,  //  7 8-}  silly
    0x1F60D,  //  8 :x   in love
    0x1F620,  //  9 X-(  angry
    0x1F62D,  // 10 :((  crying
    0x1F913,  // 11 :-B  nerd
    0x1F92B,  // 12 :-$  hush
    0x1F924,  // 13 =P~  drooling
    0x1F44F,  // 14 =D>  applause
    0x1F60A,  // 15 :">  blushing
    0x1F60F,  // 16 :>   smug
    0x1F602,  // 17 :))  laughing
    0x0270B,  // 18 =;   talk to the hand
    0x1F612,  // 19 [-(  not talking
    0x1F914,  // 20 :-?  thinking
    0x1F603,  // 21 :D   big grin
    0x1F61B,  // 22 :p   tongue
    0x1F60E,  // 23 B-)  cool
    0x1F610,  // 24 :|   straight face
    0x1F634,  // 25 I-)  sleepy
    0x1F921,  // 26 :o)  clown
    0x1F926,  // 27 #-o  d'oh
    0x1F61C,  // 28 ;)o  winking tongue
    0x1F618,  // 29 :-*  kiss
    0x1F61F,  // 30 :-S  worried
    0x1F928,  // 31 /:)  raised eyebrow
    0x1F642,  // 32 :)   happy
    0x1F641,  // 33 :(   sad
    0x1F609,  // 34 ;)   wink
};

QString emojiText(char32_t codePoint) {
    return QString::fromUcs4(&codePoint, 1);
}

// Magenta: no face uses it, and the control treats the sheet's bottom-left colour as see-through.
const QRgb kSheetKey = qRgb(0xFF, 0x00, 0xFF);

}  // namespace

QImage smileyPicture(int n) {
    return emojiImage(emojiText(kSmileyFaces[static_cast<std::size_t>(n)]), kSmileySide, 1);
}

QImage smiliesSheet() {
    QImage sheet(kSmiliesColumns * kSmiliesCell, kSmiliesRows * kSmiliesCell, QImage::Format_RGB32);
    sheet.fill(kSheetKey);
    for (int k = 0; k < kSmiliesTokenCount; ++k) {
        const QImage face = emojiImage(emojiText(kTokenFaces[static_cast<std::size_t>(k)]), kSmiliesCell, 1)
                                .convertToFormat(QImage::Format_ARGB32);
        const int left = (k % kSmiliesColumns) * kSmiliesCell;
        const int top = (k / kSmiliesColumns) * kSmiliesCell;
        // One colour is see-through and nothing is half so: the face's soft edge is settled on
        // white, the control's usual background, and what is nearly clear becomes the key.
        for (int y = 0; y < kSmiliesCell; ++y) {
            for (int x = 0; x < kSmiliesCell; ++x) {
                const QRgb c = face.pixel(x, y);
                const int a = qAlpha(c);
                if (a < 96) {
                    continue;
                }
                const auto over = [a](int channel) { return (channel * a + 255 * (255 - a)) / 255; };
                QRgb out = qRgb(over(qRed(c)), over(qGreen(c)), over(qBlue(c)));
                if (out == kSheetKey) {
                    out = qRgb(0xFE, 0x00, 0xFE);
                }
                sheet.setPixel(left + x, top + y, out);
            }
        }
    }
    return sheet;
}

void writeSmileyPictures(ArtOutput& out) {
    checkEmojiFont();
    for (int n = 0; n < kSmileyCount; ++n) {
        out.savePng(QStringLiteral("smileys/smiley%1.png").arg(n, 2, 10, QLatin1Char('0')), smileyPicture(n));
    }
}

void writeSmiliesSheet(ArtOutput& out) {
    checkEmojiFont();
    out.savePng(QStringLiteral("chat/smilies.png"), smiliesSheet());
}

}  // namespace zarn::artgen
