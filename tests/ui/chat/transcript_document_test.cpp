// The transcript's rich-text document: styles, pictures, links, separators and the view's end.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "chat/ChatTranscript.h"
#include "ui/chat/TranscriptDocument.h"
#include "net/Cp1254.h"

namespace zarn::chat {
namespace {

using text::wire;

// Sends chat lines through a ChatTranscript and a TranscriptDocument into a QTextBrowser, then
// reads the outcome back from the browser's QTextDocument. runs() flattens one paragraph into
// TextRun records, so a test can check text, picture, style and link by index. The fixture fixes
// the user's name at "me" and the time at 12:30:45, which makes headers and own lines predictable.
struct TextRun {
    QString text;   // U+FFFC for a picture
    QString image;  // the picture's name
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour;
    QString href;
};

// A fragment is a stretch of text with a single character format, so the index of a run counts
// changes of format, not insertions.
std::vector<TextRun> runs(const QTextBlock& block) {
    std::vector<TextRun> out;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QTextCharFormat format = f.charFormat();
        TextRun r;
        r.text = f.text();
        if (format.isImageFormat()) {
            r.image = format.toImageFormat().name();
        }
        r.bold = format.fontWeight() == QFont::Bold;
        r.italic = format.fontItalic();
        r.underline = format.fontUnderline();
        // A format without a foreground brush reads as black here, so an unset colour cannot be
        // told from a black one.
        r.colour = format.foreground().color();
        r.href = format.anchorHref();
        out.push_back(r);
    }
    return out;
}

class TranscriptDocumentTest : public ::testing::Test {
protected:
    // The low height lets sixty short lines overflow the view in the scrolling test.
    TranscriptDocumentTest() { view.resize(400, 120); }
    QTextBrowser view;
    // Built from view, and transcript is built from it in turn, so the three members must stay
    // declared in this order.
    TranscriptDocument document{view, {}};
    ChatTranscript transcript{document, [] { return std::string("me"); },
                              [] { return std::string("12:30:45"); }};
};

TEST_F(TranscriptDocumentTest, AChatLineIsOneParagraphInItsStylesWithItsPicture) {
    transcript.AddChatLine(wire("<ali> selam :) nasılsın"));
    ASSERT_EQ(view.document()->blockCount(), 1);
    const auto r = runs(view.document()->firstBlock());
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].text, QStringLiteral("12:30:45 <ali>"));
    EXPECT_TRUE(r[0].italic);
    EXPECT_EQ(r[0].colour, QColor(128, 0, 0));
    EXPECT_EQ(r[1].text, QStringLiteral(" selam "));
    EXPECT_FALSE(r[1].bold || r[1].italic || r[1].underline);
    EXPECT_EQ(r[2].image, QStringLiteral("smiley:20"));
    // The body gains a closing space that the input lacks, which keeps whatever follows in the
    // same paragraph apart from it.
    EXPECT_EQ(r[3].text, QStringLiteral(" nasılsın "));
    EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, QUrl("smiley:20")).isNull());
}

TEST_F(TranscriptDocumentTest, OwnLinesDashLinesAndPrivateMessagesHaveTheirColours) {
    transcript.AddChatLine("<me> merhaba");
    transcript.AddChatLine("<ali> me: gel");
    transcript.AddChatLine("-duyuru");
    const auto own = runs(view.document()->firstBlock());
    EXPECT_TRUE(own[0].bold);
    EXPECT_EQ(own[0].colour, QColor(0, 0, 255));
    const auto priv = runs(view.document()->lastBlock());
    ASSERT_EQ(priv.size(), 3u);  // header, private body, then the dash line in the same paragraph
    EXPECT_EQ(priv[1].text, QStringLiteral(" (Özel Mesaj) me: gel "));
    EXPECT_TRUE(priv[1].bold);
    EXPECT_EQ(priv[1].colour, QColor(0, 0, 128));
    EXPECT_EQ(priv[2].text, QStringLiteral("-duyuru"));
    EXPECT_EQ(priv[2].colour, QColor(0, 0, 255));
}

TEST_F(TranscriptDocumentTest, EachLinkItemKeepsItsOwnText) {
    // The two links touch and look alike. Their different hrefs keep them in separate fragments;
    // with a shared one they would merge into a single run.
    transcript.AddChatLine("<ali> |ilk||ikinci| son");
    const auto r = runs(view.document()->firstBlock());
    std::vector<std::string> linked;
    for (const TextRun& run : r) {
        if (!run.href.isEmpty()) {
            EXPECT_TRUE(run.underline);
            linked.push_back(*document.linkText(QUrl(run.href)));
        }
    }
    EXPECT_EQ(linked, (std::vector<std::string>{"ilk", "ikinci"}));
    EXPECT_FALSE(document.linkText(QUrl("http://example.com/")));
    EXPECT_FALSE(document.linkText(QUrl("zarn-link:99")));
}

TEST_F(TranscriptDocumentTest, ASeparatorEndsItsParagraphAndClearingEmptiesEverything) {
    transcript.AddNotice(wire("Oyun bitti."), kNormalText);
    transcript.AddSeparator();
    transcript.AddChatLine("devam");  // no header, yet below the line
    ASSERT_EQ(view.document()->blockCount(), 3);
    const QTextBlock rule = view.document()->firstBlock().next();
    EXPECT_TRUE(rule.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
    EXPECT_EQ(rule.next().text(), QStringLiteral("devam "));
    // Qt hands a block's format on to the next block unless told otherwise, so the ruler has to be
    // taken off explicitly or every later paragraph would carry one.
    EXPECT_FALSE(rule.next().blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));

    transcript.ClearTranscript();
    EXPECT_TRUE(view.document()->isEmpty());
    transcript.AddChatLine(":)");
    // An emptied QTextDocument still holds one block, and the first line must fill it instead of
    // opening a second.
    EXPECT_EQ(view.document()->blockCount(), 1);
    EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, QUrl("smiley:20")).isNull());
}

TEST_F(TranscriptDocumentTest, TheViewFollowsTheEndAndKeepsNoUndoHistory) {
    view.show();
    for (int i = 0; i < 60; ++i) {
        transcript.AddChatLine(("<ali> satir " + std::to_string(i)).c_str());
    }
    QScrollBar* bar = view.verticalScrollBar();
    // Without overflow, value and maximum would both be 0 and the next check would prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(view.document()->isUndoAvailable());
}

}  // namespace
}  // namespace zarn::chat
