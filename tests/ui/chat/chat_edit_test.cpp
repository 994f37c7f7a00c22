// TChatEdit, the self-drawn chat display: token widths, wrapping, lines, scroll bar and drawing.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>

#include "ui/chat/ChatEdit1.h"

namespace zarn::chat {
namespace {

// A font whose line is lower than a smiley, so lines are 20 pixels apart.
QFont smallFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

// Gives the tests a 200 by 130 control in the 11-pixel font, with its error reports collected as
// "caption|text" instead of shown to anyone.
class ChatEditTest : public ::testing::Test {
protected:
    ChatEditTest() {
        edit.reportError = [this](const QString& caption, const QString& text) {
            errors.push_back(caption + QLatin1Char('|') + text);
        };
        edit.SetFont(smallFont());
        edit.resize(200, 130);
    }
    // Measured with the control's own font, so expected widths follow the font the machine really
    // supplies rather than fixed numbers.
    int width(const QString& text) const { return QFontMetrics(smallFont()).horizontalAdvance(text); }

    // Declared before `edit`, so that the child is destroyed first; the other way round, the
    // parent's destructor would delete a member that is not on the heap.
    QWidget parent;
    TChatEdit edit{&parent};
    QStringList errors;
};

TEST_F(ChatEditTest, StartsEmptyWithWhiteBackgroundAndBlackText) {
    TChatEdit fresh;
    EXPECT_EQ(fresh.Position(), 0u);
    EXPECT_EQ(fresh.BkColor(), QColor(Qt::white));
    for (const QColor& c : {fresh.TextColor1(), fresh.TextColor2(), fresh.TextColor3(), fresh.TextColor4(),
                            fresh.TextColor5()}) {
        EXPECT_EQ(c, QColor(Qt::black));
    }
    EXPECT_EQ(fresh.ScrollBar(), nullptr);
    EXPECT_TRUE(fresh.SmiliesFile().isEmpty());
    EXPECT_TRUE(fresh.lines().isEmpty());
}

TEST_F(ChatEditTest, TokensCountTwentyPixelsAndTheirCharactersNothing) {
    EXPECT_EQ(TChatEdit::Tokens().size(), 35u);
    EXPECT_EQ(TChatEdit::Tokens()[0], QStringLiteral("8-|"));
    EXPECT_EQ(TChatEdit::Tokens()[15], QStringLiteral(":\">"));
    EXPECT_EQ(TChatEdit::Tokens()[34], QStringLiteral(";)"));
    // `rest` is what remains of `text` once its tokens are taken out: "a:)b:)" must measure as
    // wide as "ab" plus 2 * 20 pixels. Several cases hold a shorter token inside a longer one,
    // where the longer has to win.
    const struct {
        const char* text;
        const char* rest;
        int tokens;
    } cases[] = {
        {"a:)b:)", "ab", 2}, {"0:)", "", 1},  // the angel, not "0" and a smile
        {":))", "", 1},                       // the laugh, not a smile and ")"
        {"8-|8-}", "", 2},   {":((x", "x", 1}, {"hi", "hi", 0}, {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edit.TextWidth(QString::fromUtf8(c.text)), width(QString::fromUtf8(c.rest)) + 20 * c.tokens)
            << c.text;
    }
}

// A line of the small font still counts as 20 pixels, and the 10 left over from 130 make no
// seventh line. The 40-pixel font is higher than that, so its own height is the divisor.
TEST_F(ChatEditTest, NrLinesIsTheClientHeightInLinesOfAtLeastTwentyPixels) {
    EXPECT_EQ(edit.GetNrLines(), 6);  // 130 / 20
    QFont big = smallFont();
    big.setPixelSize(40);
    edit.SetFont(big);
    EXPECT_EQ(edit.GetNrLines(), 130 / QFontMetrics(big).height());
}

// The leading digit of a line picks its colour and stays in the stored text. Position is the
// number of the line shown lowest, counted from 1: 5 is cut back to 3, and 2 hides "3üç" and shows
// the second line above which the first stands.
TEST_F(ChatEditTest, PositionFollowsTheNewestLineAndStaysWithinTheLines) {
    edit.AddLine(QStringLiteral("1bir"));
    edit.AddLines({QStringLiteral("2iki"), QStringLiteral("3üç")});
    edit.AddLines({});
    EXPECT_EQ(edit.Position(), 3u);
    edit.SetPosition(5);
    EXPECT_EQ(edit.Position(), 3u);
    edit.SetPosition(2);
    EXPECT_EQ(edit.displayLines(), (QStringList{QStringLiteral("2iki"), QStringLiteral("1bir")}));
    edit.Clear();
    EXPECT_EQ(edit.Position(), 0u);
    EXPECT_TRUE(edit.displayLines().isEmpty());
}

TEST_F(ChatEditTest, DisplayShowsAtMostNrLinesBottomFirst) {
    for (int i = 1; i <= 9; ++i) {
        edit.AddLine(QStringLiteral("1line %1").arg(i));
    }
    EXPECT_EQ(edit.displayLines(),
              (QStringList{"1line 9", "1line 8", "1line 7", "1line 6", "1line 5", "1line 4"}));
}

TEST_F(ChatEditTest, AWideLineIsWrappedAfterItsLastBlankThatFitsInItsColour) {
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    // The text has to be wider than the control, or there would be nothing to wrap.
    ASSERT_GT(edit.TextWidth(QStringLiteral("3") + words), 200);
    edit.AddLine(QStringLiteral("3") + words);
    const QStringList shown = edit.displayLines();
    ASSERT_GE(shown.size(), 2);
    QString joined;
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {  // top to bottom
        const QString& piece = shown[i];
        EXPECT_TRUE(piece.startsWith(QLatin1Char('3'))) << piece.toStdString();
        // Pieces stay inside the width less 3 pixels, the left margin at which the drawing test
        // below expects text to begin. The colour digit is dropped first because it is not drawn.
        EXPECT_LT(edit.TextWidth(piece.mid(1)), 200 - 3) << piece.toStdString();
        // Index 0 is the bottom piece, the end of the text, which has no blank after it.
        if (i > 0) {
            EXPECT_TRUE(piece.endsWith(QLatin1Char(' '))) << "cut after a blank: " << piece.toStdString();
        }
        joined += piece.mid(1);
    }
    // Blanks stay at the end of the piece they close, so joining the pieces gives back the text
    // with nothing lost or doubled.
    EXPECT_EQ(joined, words);
    // A word longer than the control is cut where it stops fitting; every piece holds a character.
    edit.Clear();
    edit.AddLine(QStringLiteral("1") + QString(80, QLatin1Char('w')));
    for (const QString& piece : edit.displayLines()) {
        // Two characters are the colour digit and one of the text; a piece with the digit alone
        // would mean that cutting makes no progress.
        EXPECT_GE(piece.size(), 2);
    }
}

TEST_F(ChatEditTest, AnAttachedScrollBarStandsBesideItAndFollowsTheLines) {
    edit.move(10, 20);
    // Created horizontal on purpose, to show that attaching turns it. As a local it is destroyed
    // before `edit`, and the test detaches it at the end.
    QScrollBar bar(Qt::Horizontal, &parent);
    edit.SetScrollBar(&bar);
    EXPECT_EQ(bar.orientation(), Qt::Vertical);
    EXPECT_EQ(bar.minimum(), 0);
    // With no lines yet the range ends at the 6 visible lines; after four lines it ends at 3, the
    // index of the last one, and the bar stands there.
    EXPECT_EQ(bar.maximum(), 6);
    EXPECT_EQ(bar.pageStep(), 6);
    EXPECT_EQ(bar.singleStep(), 1);
    // The control's left edge at 10 plus its width of 200 gives 210.
    EXPECT_EQ(bar.geometry().topLeft(), QPoint(210, 20));
    EXPECT_EQ(bar.height(), 130);
    for (int i = 0; i < 4; ++i) {
        edit.AddLine(QStringLiteral("1x"));
    }
    EXPECT_EQ(bar.maximum(), 3);
    EXPECT_EQ(bar.value(), 3);
    edit.SetPosition(1);  // moving the display leaves the bar alone
    EXPECT_EQ(bar.value(), 3);
    edit.SetScrollBar(nullptr);
    EXPECT_EQ(edit.ScrollBar(), nullptr);
}

TEST_F(ChatEditTest, AMissingSmiliesFileIsReportedOnLoadingOnly) {
    edit.setSmiliesFile(QStringLiteral("/nonexistent/smilies.png"));
    edit.LoadSmilies();
    // A failed load before Loaded() stays silent; the same missing file is reported once Loaded()
    // runs.
    EXPECT_TRUE(errors.isEmpty());
    edit.Loaded();
    EXPECT_EQ(errors, QStringList{QStringLiteral("Error|Smilies file not found")});
    EXPECT_TRUE(edit.smilies().isNull());
}

TEST_F(ChatEditTest, DrawsTextInItsColourAndTheTokensPictureOnTheBottomLine) {
    // A smilies picture whose cell 32 (":)") is solid blue on a magenta key.
    QTemporaryDir dir;
    QImage sheet(100, 140, QImage::Format_RGB32);
    sheet.fill(QColor(255, 0, 255));
    // The sheet has 5 columns and 7 rows of 20-pixel cells, one for each of the 35 tokens. Cell 32
    // is column 2, row 6, so its corner is (40, 120).
    const QRect cell32((32 % 5) * 20, (32 / 5) * 20, 20, 20);
    sheet.fill(QColor(255, 0, 255));
    // Leaves a border two pixels wide in the key colour: rows 122 to 137 of 120 to 139 turn blue.
    // The corner can then prove transparency and the middle the picture.
    for (int y = cell32.top() + 2; y < cell32.bottom() - 1; ++y) {
        for (int x = cell32.left() + 2; x < cell32.right() - 1; ++x) {
            sheet.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    const QString path = dir.filePath(QStringLiteral("smilies.bmp"));
    ASSERT_TRUE(sheet.save(path));
    edit.setSmiliesFile(path);
    edit.Loaded();
    ASSERT_TRUE(errors.isEmpty());
    edit.SetTextColor1(QColor(200, 0, 0));
    edit.resize(300, 130);
    edit.AddLine(QStringLiteral("1merhaba :) nasılsın"));

    const QImage shot = edit.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int lineTop = 130 - 20 - 5;
    const int smileyLeft = 3 + width(QStringLiteral("merhaba "));
    // The smiley is shifted by half the difference between font height and 20; a font height of 14
    // would give 3 pixels.
    const int smileyTop = lineTop + std::abs(QFontMetrics(smallFont()).height() - 20) / 2;
    EXPECT_EQ(QColor(shot.pixel(smileyLeft + 10, smileyTop + 10)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shot.pixel(smileyLeft, smileyTop)), QColor(Qt::white));  // the key shows the background
    int red = 0;
    for (int y = lineTop; y < lineTop + 20; ++y) {
        for (int x = 0; x < smileyLeft; ++x) {
            const QColor c(shot.pixel(x, y));
            // Smoothed letter edges blend the text colour with white, so the test counts clearly
            // reddish pixels instead of looking for exact (200, 0, 0).
            red += (c.red() > 120 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 10) << "'merhaba ' in TextColor1";
    EXPECT_EQ(QColor(shot.pixel(150, 10)), QColor(Qt::white));  // nothing above the only line
}

}  // namespace
}  // namespace zarn::chat
