/*
 * Appends styled text, smileys and separator lines to a text browser's document and keeps the view
 * at its end. The first item after a pause opens an edit block through beginItem, further items
 * join it, and formatTail closes it, which lets the layout run and scrolls down; a batch therefore
 * has to finish with formatTail. Links carry a number in their address that indexes links_, and
 * linkText turns a clicked address back into the stored text.
 */
#include "ui/chat/TranscriptDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLength>
#include <QTextOption>

#include "platform/Text1254.h"
#include "chat/Smileys.h"
#include "chat/TranscriptPort.h"

namespace zarn::chat {

namespace {

// Must stay lower case: QUrl lower-cases schemes, and linkText compares with this string.
const QString kLinkScheme = QStringLiteral("zarn-link");

QString pictureName(int picture) {
    return QStringLiteral("smiley:%1").arg(picture);
}

}  // namespace

QTextCharFormat TranscriptDocument::styleFormat(int style) {
    QTextCharFormat format;
    format.setFontFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    format.setFontPointSize(kPointSize);
    format.setForeground(QColor(Qt::black));
    switch (style) {
        case kHeading:
            format.setFontWeight(QFont::Bold);
            format.setForeground(QColor(0, 0, 255));
            break;
        case kSubheading:
            format.setFontWeight(QFont::Bold);
            format.setForeground(QColor(0, 0, 128));
            break;
        case kKeywords:
            format.setFontItalic(true);
            format.setForeground(QColor(128, 0, 0));
            break;
        case kJump1:
        case kJump2:
            // The anchor flag set here is also how addText recognises a link. Unknown styles fall
            // through to plain black text.
            format.setFontUnderline(true);
            format.setForeground(style == kJump1 ? QColor(Qt::black) : QColor(0, 128, 0));
            format.setAnchor(true);
            break;
        default:
            break;
    }
    return format;
}

TranscriptDocument::TranscriptDocument(QTextBrowser& view, std::vector<QImage> smileys)
    : view_(view), smileys_(std::move(smileys)) {
    QTextDocument* document = view_.document();
    // The transcript is never edited: an undo history would only grow with it.
    document->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(kPointSize);
    document->setDefaultFont(font);
    // Every paragraph runs left to right. Saying so spares the layout a scan of each paragraph
    // it passes on its way to the appended tail.
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document->setDefaultTextOption(option);
    cursor_ = QTextCursor(document);
    registerPictures();

    // Follow the end while the layout reports a taller document, until the user scrolls away.
    QScrollBar* bar = view_.verticalScrollBar();
    // Both handlers capture this but are bound to view_, so this object has to live as long as the
    // view can signal.
    QObject::connect(bar, &QScrollBar::rangeChanged, &view_, [this, bar](int, int maximum) {
        if (followEnd_) {
            bar->setValue(maximum);
        }
    });
    // While this signal is emitted, sliderPosition() already holds the new place but value() does
    // not. Scrolling back to the bottom turns following on again.
    QObject::connect(bar, &QScrollBar::actionTriggered, &view_,
                     [this, bar](int) { followEnd_ = bar->sliderPosition() >= bar->maximum(); });
}

// Every picture number gets a resource, a transparent box if need be, so each name addPicture uses
// can be resolved.
void TranscriptDocument::registerPictures() {
    QTextDocument* document = view_.document();
    for (int i = 0; i < kSmileyCount; ++i) {
        QImage image =
            i < static_cast<int>(smileys_.size()) ? smileys_[static_cast<std::size_t>(i)] : QImage();
        if (image.isNull()) {
            image = QImage(kSmileySize, kSmileySize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        document->addResource(QTextDocument::ImageResource, QUrl(pictureName(i)), image);
    }
}

void TranscriptDocument::beginItem(bool newParagraph) {
    if (!editing_) {
        cursor_.beginEditBlock();
        editing_ = true;
    }
    // Text never continues the line of a separator: it starts a paragraph below it.
    if ((newParagraph || afterBreak_) && !empty_) {
        // An empty document already has one paragraph, so the first item uses that. The fresh
        // block format keeps a separator's rule from carrying over to the next paragraph.
        cursor_.insertBlock(QTextBlockFormat(), styleFormat(kNormalText));
    }
    empty_ = false;
    afterBreak_ = false;
}

void TranscriptDocument::addText(std::string_view text, int style, bool newParagraph) {
    beginItem(newParagraph);
    QTextCharFormat format = styleFormat(style);
    if (format.isAnchor()) {
        // Each link item gets an address of its own, so two links side by side stay two items.
        format.setAnchorHref(QStringLiteral("%1:%2").arg(kLinkScheme).arg(links_.size()));
        links_.emplace_back(text);
    }
    cursor_.insertText(platform::fromWire(text), format);
}

void TranscriptDocument::addPicture(int picture) {
    beginItem(false);
    QTextImageFormat format;
    // A number out of range shows picture 2.
    format.setName(pictureName(picture >= 0 && picture < kSmileyCount ? picture : 2));
    format.setWidth(kSmileySize);
    format.setHeight(kSmileySize);
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cursor_.insertImage(format);
}

void TranscriptDocument::addBreak() {
    beginItem(true);
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                     QTextLength(QTextLength::PercentageLength, 100));
    cursor_.setBlockFormat(rule);
    // Set after beginItem, which resets it.
    afterBreak_ = true;
}

void TranscriptDocument::formatTail() {
    if (editing_) {
        cursor_.endEditBlock();  // the layout runs on the appended blocks only
        editing_ = false;
    }
    // Following resumes even if the user had scrolled away. The edit block is closed before this,
    // so the bar's maximum can take in the new lines.
    followEnd_ = true;
    QScrollBar* bar = view_.verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TranscriptDocument::clear() {
    // An open edit block must be closed before cursor_ is replaced, or the document would go on
    // waiting for its end.
    if (editing_) {
        cursor_.endEditBlock();
        editing_ = false;
    }
    view_.document()->clear();
    view_.document()->setUndoRedoEnabled(false);
    registerPictures();  // clearing the document drops its resources too
    cursor_ = QTextCursor(view_.document());
    // Numbering starts again at 0 after this.
    links_.clear();
    empty_ = true;
    afterBreak_ = false;
    followEnd_ = true;
}

std::optional<std::string> TranscriptDocument::linkText(const QUrl& url) const {
    if (url.scheme() != kLinkScheme) {
        return std::nullopt;
    }
    bool ok = false;
    // For "zarn-link:7" the path is "7". Text that is not a number, or an index past the list,
    // gives nullopt.
    const qulonglong index = url.path().toULongLong(&ok);
    if (!ok || index >= links_.size()) {
        return std::nullopt;
    }
    return links_[static_cast<std::size_t>(index)];
}

}  // namespace zarn::chat
