// The embedded artwork: every file the windows load is packed, has the size its place on the
// board needs, and the sounds are WAVE data that QSoundEffect can play.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QtEndian>

#include "assets/Assets.h"

namespace {

// Checks the embedded pictures and sounds by loading them through their resource paths and looking
// at real pixels and bytes. The suite calls initAssets() once, and the tests then fetch files by
// the path helpers or by literal ":/" paths. Pictures that need pixel checks go through
// loadPicture, which brings them to one pixel format so that hashes and colour comparisons mean
// the same for each file. countInk sorts tile pixels by colour to prove the tile order, and
// readWave walks the chunks of a sound file so that its format and length can be checked.
class AssetsTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, not before each one, so the tests share the
    // initialised resources and must not undo them.
    static void SetUpTestSuite() { zarn::initAssets(); }
};

// A file that cannot be loaded gives a null image, and converting a null image gives a null one
// again, so callers can still test isNull(). ARGB32 takes four bytes per pixel, so rows have no
// padding and the raw bytes can be hashed: a 40 by 50 tile is exactly 8000 bytes.
QImage loadPicture(const QString& path) {
    QImage image(path);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Tile pictures count from 0 and sounds from 1, so 0 is valid for one helper and refused by the
// other. The refused numbers lie directly outside the ranges 0 to 53 and 1 to 4, and an empty
// string is the sign of refusal.
TEST_F(AssetsTest, PathHelpersCoverExactlyTheFilesThatExist) {
    EXPECT_EQ(zarn::tilePicturePath(0), ":/tiles/tile00.png");
    EXPECT_EQ(zarn::tilePicturePath(53), ":/tiles/tile53.png");
    EXPECT_TRUE(zarn::tilePicturePath(-1).isEmpty());
    EXPECT_TRUE(zarn::tilePicturePath(54).isEmpty());
    EXPECT_EQ(zarn::soundPath(1), ":/sounds/sound1.wav");
    EXPECT_TRUE(zarn::soundPath(0).isEmpty());
    EXPECT_TRUE(zarn::soundPath(5).isEmpty());
}

TEST_F(AssetsTest, TilePicturesAreFiftyFourDistinctFortyByFiftyPictures) {
    QSet<QByteArray> seen;
    for (int picture = 0; picture < 54; ++picture) {
        const QImage image = loadPicture(zarn::tilePicturePath(picture));
        ASSERT_FALSE(image.isNull()) << "picture " << picture;
        EXPECT_EQ(image.size(), QSize(40, 50)) << "picture " << picture;
        // The set keeps one entry per digest, so two equal pictures would leave it short of 54.
        // Hashing the converted pixels instead of the file also catches the same picture stored
        // with different compression.
        seen.insert(QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
            QCryptographicHash::Sha256));
    }
    EXPECT_EQ(seen.size(), 54);
}

// Counts the clearly coloured pixels of a picture by their dominant channel, to check that the
// pictures follow the order black, red, green, blue within each value.
struct InkCount {
    int red = 0, green = 0, blue = 0, dark = 0;
};

// A pixel lands in one counter at most, and pale, grey or partly transparent pixels land in none.
// That is why the tests can demand a count of exactly 0 for a colour that must be absent.
InkCount countInk(const QImage& image) {
    InkCount count;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // fromRgba keeps the alpha value; the plain QColor(QRgb) constructor would make the
            // pixel opaque and the alpha test below would skip nothing.
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() < 250) {
                continue;
            }
            // Red must lead both other channels by more than 80: (200, 30, 30) counts, while a
            // brownish (150, 100, 40) does not, as 150 is below 100 + 80.
            if (c.red() > c.green() + 80 && c.red() > c.blue() + 80) {
                ++count.red;
            } else if (c.green() > c.red() + 50 && c.green() > c.blue() + 20) {
                // Green needs smaller margins, so a bluish dark green such as (20, 120, 60) still
                // counts: 120 is above 20 + 50 and above 60 + 20.
                ++count.green;
            } else if (c.blue() > c.red() + 80 && c.blue() > c.green() + 60) {
                ++count.blue;
            } else if (c.value() < 70) {
                // value() is the largest of the three channels, so all of them must be below 70.
                // This comes last on purpose of the order: (0, 60, 0) is dim too, but has already
                // been counted as green.
                ++count.dark;
            }
        }
    }
    return count;
}

TEST_F(AssetsTest, NumberedTilesFollowTheColourOrderForEveryValue) {
    constexpr int kEnough = 25;  // the numeral and the mark under it cover far more than this
    for (int value = 1; value <= 13; ++value) {
        // Four pictures belong to each value: value 1 uses 0 to 3 and value 13 uses 48 to 51,
        // which leaves 52 and 53 for the two special tiles below.
        const int first = (value - 1) * 4;
        const InkCount black = countInk(loadPicture(zarn::tilePicturePath(first)));
        const InkCount red = countInk(loadPicture(zarn::tilePicturePath(first + 1)));
        const InkCount green = countInk(loadPicture(zarn::tilePicturePath(first + 2)));
        const InkCount blue = countInk(loadPicture(zarn::tilePicturePath(first + 3)));
        EXPECT_GT(black.dark, kEnough) << "value " << value;
        EXPECT_EQ(black.red + black.green + black.blue, 0) << "value " << value;
        EXPECT_GT(red.red, kEnough) << "value " << value;
        EXPECT_EQ(red.green + red.blue, 0) << "value " << value;
        EXPECT_GT(green.green, kEnough) << "value " << value;
        EXPECT_EQ(green.red + green.blue, 0) << "value " << value;
        EXPECT_GT(blue.blue, kEnough) << "value " << value;
        EXPECT_EQ(blue.red + blue.green, 0) << "value " << value;
    }
    // The false okey carries two inks; the blank face none.
    const InkCount falseOkey = countInk(loadPicture(zarn::tilePicturePath(52)));
    EXPECT_GT(falseOkey.green, kEnough);
    // Red only has to be present here, while green must pass the same threshold as a numeral.
    EXPECT_GT(falseOkey.red, 0);
    const InkCount blank = countInk(loadPicture(zarn::tilePicturePath(53)));
    // Pale opaque pixels fall into no counter, so the blank tile may have a visible face and still
    // count 0.
    EXPECT_EQ(blank.red + blank.green + blank.blue + blank.dark, 0);
}

TEST_F(AssetsTest, BoardPicturesHaveTheSizesOfTheirPlaces) {
    const struct {
        const char* path;
        QSize size;
    } cases[] = {
        {":/board/rack.png", {625, 121}},          {":/board/rack_partner.png", {623, 119}},
        {":/board/frame_indicator.png", {49, 57}}, {":/board/frame_centre.png", {49, 57}},
        {":/board/frame_discard.png", {49, 57}},   {":/board/turn_up.png", {17, 39}},
        {":/board/turn_down.png", {17, 39}},       {":/board/turn_left.png", {39, 17}},
        {":/board/turn_right.png", {39, 17}},      {":/board/rack_opposite.png", {329, 17}},
        {":/board/rack_left.png", {17, 209}},      {":/board/rack_right.png", {17, 209}},
        {":/board/banner.png", {468, 60}},         {":/board/felt.png", {128, 128}},
        {":/login/background.png", {449, 267}},    {":/icons/zarn-okey-256.png", {256, 256}},
        {":/icons/zarn-okey-48.png", {48, 48}},
    };
    // EXPECT lets the loop go on, so one run names each picture that is missing or has the wrong
    // size. A missing picture fails both checks, because a null image has the size 0 by 0.
    for (const auto& c : cases) {
        const QImage image(QString::fromLatin1(c.path));
        EXPECT_FALSE(image.isNull()) << c.path;
        EXPECT_EQ(image.size(), c.size) << c.path;
    }
}

TEST_F(AssetsTest, LoginBackgroundIsKeyedOnPureRedOutsideItsOutline) {
    // Opaque: the window's transparency comes from the key colour alone.
    EXPECT_FALSE(QImage(":/login/background.png").hasAlphaChannel());
    // Converted only after the alpha check above: ARGB32 has an alpha channel whatever the file
    // holds, so the converted picture could not answer that question.
    const QImage image = loadPicture(":/login/background.png");
    // The fixed coordinates below are valid only for this size, so the test stops here if it
    // differs.
    ASSERT_EQ(image.size(), QSize(449, 267));
    // qRgb sets alpha to 255, so the comparisons with pixel() require an opaque red as well as the
    // right colour.
    const QRgb key = qRgb(0xFF, 0x00, 0x00);
    for (const QPoint corner : {QPoint(0, 0), QPoint(448, 0), QPoint(0, 266), QPoint(448, 266)}) {
        EXPECT_EQ(image.pixel(corner), key) << corner.x() << "," << corner.y();
    }
    // The edit boxes sit on sky-blue strips, and nothing inside the panel is see-through.
    EXPECT_EQ(QColor(image.pixel(269, 18)), QColor(0x87, 0xCE, 0xEB));
    EXPECT_EQ(QColor(image.pixel(269, 41)), QColor(0x87, 0xCE, 0xEB));
    int keyed = 0;
    // The area checked is the picture less 30 pixels on each side: rows up to 267 - 30 = 237 and
    // columns up to 449 - 30 = 419. Hits are summed so that a failure reports one number instead
    // of one message per pixel.
    for (int y = 30; y < 237; ++y) {
        for (int x = 30; x < 419; ++x) {
            keyed += image.pixel(x, y) == key ? 1 : 0;
        }
    }
    EXPECT_EQ(keyed, 0);
}

TEST_F(AssetsTest, SmileyPicturesAreThirtyFourDistinctTwentyFourSquares) {
    QSet<QByteArray> seen;
    for (int n = 0; n < 34; ++n) {
        // arg() pads the number to two digits with zeros, so 0 asks for smiley00.png and 33 for
        // smiley33.png.
        const QImage image = loadPicture(QStringLiteral(":/smileys/smiley%1.png").arg(n, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(image.isNull()) << "smiley " << n;
        EXPECT_EQ(image.size(), QSize(24, 24)) << "smiley " << n;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "smiley " << n;     // shows what lies beneath
        EXPECT_EQ(qAlpha(image.pixel(12, 12)), 255) << "smiley " << n;  // a face in the middle
        seen.insert(QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
            QCryptographicHash::Sha256));
    }
    EXPECT_EQ(seen.size(), 34);
}

TEST_F(AssetsTest, SmiliesSheetIsFiveByTwentyCellsWideAndSevenHighOnItsKeyColour) {
    const QImage sheet = loadPicture(QStringLiteral(":/chat/smilies.png"));
    ASSERT_EQ(sheet.size(), QSize(100, 140));
    // The key is read from the bottom left pixel, which therefore has to stay free of any drawing.
    const QRgb key = sheet.pixel(0, 139);  // the chat display's see-through colour
    EXPECT_EQ(key, qRgb(0xFF, 0x00, 0xFF));
    for (int cell = 0; cell < 35; ++cell) {
        // Cells are 20 pixels square and run row by row: cell 34 starts at (80, 120) and is
        // sampled in its middle at (90, 130).
        const int left = (cell % 5) * 20;
        const int top = (cell / 5) * 20;
        EXPECT_EQ(sheet.pixel(left, top), key) << "cell " << cell;          // a key-coloured margin
        EXPECT_NE(sheet.pixel(left + 10, top + 10), key) << "cell " << cell;  // and a face inside
    }
}

TEST_F(AssetsTest, CharacterPicturesAreFiftyFiveFiftySquaresOnTheTableGreen) {
    QSet<QByteArray> seen;
    for (int n = 0; n < 55; ++n) {
        const QImage image = loadPicture(QStringLiteral(":/characters/character%1.png").arg(n, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(image.isNull()) << "character " << n;
        EXPECT_EQ(image.size(), QSize(50, 50)) << "character " << n;
        for (const QPoint corner : {QPoint(0, 0), QPoint(49, 0), QPoint(0, 49), QPoint(49, 49)}) {
            // The comparison includes alpha, so the corners must be opaque green, not transparent
            // pixels that merely show green beneath them.
            EXPECT_EQ(image.pixel(corner), qRgb(0, 128, 0)) << "character " << n;
        }
        seen.insert(QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
            QCryptographicHash::Sha256));
    }
    EXPECT_EQ(seen.size(), 55);
}

// Filled by readWave. The zeros remain for a chunk that was not found, and a failed read may leave
// the fields partly filled, so they count only after it returned true.
struct WaveFormat {
    quint16 format = 0, channels = 0, bitsPerSample = 0;
    quint32 sampleRate = 0, dataBytes = 0;
};

// Reads the format and data chunks of a RIFF WAVE file; false when the layout is not one.
bool readWave(const QByteArray& bytes, WaveFormat& wave) {
    // The length test comes first because the later ones read inside the 12-byte header. The RIFF
    // size leaves out the first 8 bytes, so it must equal the file size less 8; cut or extended
    // files are refused.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE" ||
        qFromLittleEndian<quint32>(bytes.constData() + 4) != static_cast<quint32>(bytes.size() - 8)) {
        return false;
    }
    bool haveFormat = false;
    bool haveData = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        // A chunk that claims more bytes than are left is refused before its body is read, which
        // keeps the reads below inside the buffer.
        if (at + 8 + static_cast<qsizetype>(size) > bytes.size()) {
            return false;
        }
        // The last field read sits at offsets 14 and 15, hence the minimum of 16 bytes. Chunks
        // with other ids are stepped over.
        if (id == "fmt " && size >= 16) {
            wave.format = qFromLittleEndian<quint16>(body);
            wave.channels = qFromLittleEndian<quint16>(body + 2);
            wave.sampleRate = qFromLittleEndian<quint32>(body + 4);
            wave.bitsPerSample = qFromLittleEndian<quint16>(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            wave.dataBytes = size;
            haveData = true;
        }
        // Chunks start at even offsets, so an odd body has a padding byte that its size does not
        // include: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    return haveFormat && haveData;
}

TEST_F(AssetsTest, SoundsAreShortSixteenBitMonoPcm) {
    for (int number = 1; number <= 4; ++number) {
        QFile file(zarn::soundPath(number));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "sound " << number;
        const QByteArray bytes = file.readAll();
        EXPECT_LT(bytes.size(), 60 * 1024) << "sound " << number;
        WaveFormat wave;
        // Must stop the test on failure: the length below divides by the sample rate, which would
        // still be 0.
        ASSERT_TRUE(readWave(bytes, wave)) << "sound " << number;
        // Format 1 is uncompressed PCM in a WAVE file.
        EXPECT_EQ(wave.format, 1) << "sound " << number;
        EXPECT_EQ(wave.channels, 1) << "sound " << number;
        EXPECT_EQ(wave.bitsPerSample, 16) << "sound " << number;
        EXPECT_TRUE(wave.sampleRate == 22050 || wave.sampleRate == 44100) << "sound " << number;
        // A mono 16-bit sample takes two bytes, so 22050 data bytes at 22050 Hz are 11025 samples,
        // or 0.5 seconds.
        const double seconds = wave.dataBytes / 2.0 / wave.sampleRate;
        EXPECT_GE(seconds, 0.1) << "sound " << number;
        EXPECT_LE(seconds, 0.6) << "sound " << number;
    }
}

}  // namespace
