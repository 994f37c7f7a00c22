/*
 * Keeps a list of chat lines and paints the part of it that ends at a chosen line. Adding lines,
 * moving the position and resizing all lead to ProcessDisplay, which turns stored lines into
 * wrapped rows in display_, bottom row first; painting reads only those rows and never wraps.
 * position_ counts the stored lines up to and including the bottom one shown, so 0 shows nothing.
 * ProcessDisplay and TextWidth have to agree with Paint about tokens and row height, or rows are
 * cut at the wrong place. The smiley picture is loaded separately, at the latest on the first
 * show.
 */
#include "ui/chat/ChatEdit1.h"

#include <QFile>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace zarn::chat {

// The order matters twice: it gives the cell in the smilies picture, and it settles which token
// wins. A token that begins with a shorter one must stand before it, as ":))" (17) does before
// ":)" (32); otherwise the shorter one would match first and leave a stray ")".
const std::array<QString, 35>& TChatEdit::Tokens() {
    // clang-format off
    static const std::array<QString, 35> tokens{
        QStringLiteral("8-|"), QStringLiteral(":-/"), QStringLiteral(":O"),  QStringLiteral(">:)"),
        QStringLiteral("0:)"), QStringLiteral(":-&"), QStringLiteral("(:|"), QStringLiteral("8-}"),
        QStringLiteral(":x"),  QStringLiteral("X-("), QStringLiteral(":(("), QStringLiteral(":-B"),
        QStringLiteral(":-$"), QStringLiteral("=P~"), QStringLiteral("=D>"), QStringLiteral(":\">"),
        QStringLiteral(":>"),  QStringLiteral(":))"), QStringLiteral("=;"),  QStringLiteral("[-("),
        QStringLiteral(":-?"), QStringLiteral(":D"),  QStringLiteral(":p"),  QStringLiteral("B-)"),
        QStringLiteral(":|"),  QStringLiteral("I-)"), QStringLiteral(":o)"), QStringLiteral("#-o"),
        QStringLiteral(";)o"), QStringLiteral(":-*"), QStringLiteral(":-S"), QStringLiteral("/:)"),
        QStringLiteral(":)"),  QStringLiteral(":("),  QStringLiteral(";)"),
    };
    // clang-format on
    return tokens;
}

TChatEdit::TChatEdit(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("ChatEdit1"));
    // Everything is painted here, over the whole area, every time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // font_ is a copy taken once. Later changes to the widget's own font do not reach it; only
    // SetFont does.
    font_ = QWidget::font();
    ResetCanvas();
}

TChatEdit::~TChatEdit() = default;

void TChatEdit::ResetCanvas() {
    canvasBrush_ = QBrush(palette().color(QPalette::Window), Qt::SolidPattern);
    canvasPen_ = QPen(Qt::black, 1, Qt::SolidLine);
}

void TChatEdit::Loaded() {
    // Set first, so that showEvent does not run the loading a second time.
    loaded_ = true;
    ResetCanvas();
    if (!smiliesFile_.isEmpty() && QFile::exists(smiliesFile_)) {
        smilies_.load(smiliesFile_);
    } else if (reportError) {
        reportError(QStringLiteral("Error"), QStringLiteral("Smilies file not found"));
    } else {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"),
                                    QStringLiteral("Smilies file not found"), QMessageBox::Ok, window());
        // open() returns at once, so the box has to delete itself when it is closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    setTransparency();
    SetPosition(1);
}

void TChatEdit::LoadSmilies() {
    if (!smiliesFile_.isEmpty() && QFile::exists(smiliesFile_)) {
        smilies_.load(smiliesFile_);
    }
    setTransparency();
}

// Builds the pixmap that Paint cuts smileys from. smilies_ itself stays unchanged, so this can run
// again at any time; a null picture gives a null pixmap, and Paint then leaves the smiley's space
// blank.
void TChatEdit::setTransparency() {
    if (smilies_.isNull()) {
        smiliesPixmap_ = QPixmap();
        return;
    }
    // The colour of the bottom-left pixel is the see-through one.
    QImage image = smilies_.convertToFormat(QImage::Format_ARGB32);
    // Copied before the loop, because the loop also clears the pixel it was read from.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == key) {
                row[x] = 0;
            }
        }
    }
    smiliesPixmap_ = QPixmap::fromImage(image);
}

void TChatEdit::AddLine(const QString& text) {
    lines_.append(text);
    // A new line always brings the view back to the newest one, wherever it stood before.
    position_ = static_cast<uint>(lines_.size());
    if (scrollBar_) {
        // The maximum is raised before the value, because a scroll bar clamps its value to its
        // range. With three lines the bar runs from 0 to 2 and stands at 2.
        scrollBar_->setMaximum(static_cast<int>(lines_.size()) - 1);
        scrollBar_->setValue(static_cast<int>(lines_.size()) - 1);
    }
    ProcessDisplay();
    update();
}

void TChatEdit::AddLines(const QStringList& lines) {
    if (lines.isEmpty()) {
        return;
    }
    // All but the last line are stored silently; AddLine then wraps and repaints once for the
    // whole batch.
    lines_.append(lines.mid(0, lines.size() - 1));
    AddLine(lines.last());
}

void TChatEdit::Clear() {
    lines_.clear();
    SetPosition(0);
}

void TChatEdit::SetPosition(uint n) {
    if (n == position_) {
        return;
    }
    // Clamped to the stored lines, since ProcessDisplay indexes lines_ with it: with 10 lines, 25
    // becomes 10.
    position_ = std::min(n, static_cast<uint>(lines_.size()));
    ProcessDisplay();
    update();
}

// A row is as high as the taller of the font and a smiley, so it is at least 20 pixels and
// GetNrLines can divide by it.
int TChatEdit::lineHeight() const {
    const int textHeight = QFontMetrics(font_).height();
    return textHeight > kSmileySize ? textHeight : kSmileySize;
}

int TChatEdit::GetNrLines() {
    nrLines_ = height() / lineHeight();
    return nrLines_;
}

void TChatEdit::SetScrollBar(QScrollBar* bar) {
    if (bar == nullptr) {
        // Only the link is dropped; the bar is neither hidden nor deleted.
        scrollBar_ = nullptr;
        return;
    }
    scrollBar_ = bar;
    bar->setOrientation(Qt::Vertical);
    bar->setMinimum(0);
    // GetNrLines also refreshes nrLines_, which the page step below relies on. The next AddLine
    // replaces this maximum.
    bar->setMaximum(GetNrLines());
    bar->setPageStep(nrLines_);
    bar->setSingleStep(1);
    placeScrollBar();
}

void TChatEdit::placeScrollBar() {
    if (!scrollBar_) {
        return;
    }
    // The bar sits to the right of this widget, outside its area, so it must be a sibling using
    // the same parent's coordinates. setParent hides a widget, hence the show().
    if (scrollBar_->parentWidget() != parentWidget()) {
        scrollBar_->setParent(parentWidget());
        scrollBar_->show();
    }
    scrollBar_->setGeometry(x() + width(), y(), scrollBar_->sizeHint().width(), height());
}

void TChatEdit::SetFont(const QFont& font) {
    font_ = font;
    update();  // the display lines are wrapped again at the next ProcessDisplay
}

void TChatEdit::SetBkColor(const QColor& colour) {
    bkColor_ = colour;
    update();
}

void TChatEdit::setTextColor(int index, const QColor& colour) {
    textColors_[static_cast<std::size_t>(index)] = colour;
    update();
}

int TChatEdit::TextWidth(const QString& text) const {
    QString rest = text;
    int tokens = 0;
    // Tokens are taken out in table order, so ":))" counts 20 pixels and not 20 plus a ")". Each
    // search starts again from the front, so a token formed by the join after a removal is counted
    // as well.
    for (const QString& token : Tokens()) {
        for (qsizetype at = rest.indexOf(token); at >= 0; at = rest.indexOf(token)) {
            rest.remove(at, token.size());
            ++tokens;
        }
    }
    return QFontMetrics(font_).horizontalAdvance(rest) + kSmileySize * tokens;
}

// Walks back from the bottom line until the control's rows are filled. A wrapped line adds all its
// pieces, so display_ can hold more rows than fit; the surplus lies above the top edge.
void TChatEdit::ProcessDisplay() {
    display_.clear();
    const int wanted = GetNrLines();
    const int limit = width();
    int produced = 0;
    for (qsizetype p = static_cast<qsizetype>(position_) - 1; produced < wanted && p >= 0; --p) {
        const QString& line = lines_[p];
        if (TextWidth(line) <= limit) {
            display_.append(line);
            ++produced;
            continue;
        }
        // Too wide: cut the text after the colour digit into pieces that fit, each ending after
        // its last blank when it has one, and give every piece the line's colour digit.
        const QString colour = line.left(1);
        QString rest = line.mid(1);
        QStringList pieces;
        while (!rest.isEmpty()) {
            qsizetype j = 1;
            // Stops at the first length that no longer fits, so j - 1 characters are the longest
            // piece that does. If that piece has its last blank at index 9, it is cut to 10
            // characters and keeps the blank.
            while (TextWidth(rest.left(j)) < limit - 3 && j < rest.size()) {
                ++j;
            }
            QString piece;
            if (j < rest.size()) {
                piece = rest.left(j - 1);
                const qsizetype blank = piece.lastIndexOf(QLatin1Char(' '));
                if (blank >= 0) {
                    piece.truncate(blank + 1);
                }
            } else {
                piece = rest;
            }
            // When not even one character fits, one is taken anyway; otherwise rest would never
            // shrink and the loop would not end.
            if (piece.isEmpty()) {
                piece = rest.left(1);
            }
            rest.remove(0, piece.size());
            pieces.append(colour + piece);
            ++produced;
        }
        // Bottom line first: the last piece goes in first, so they read top to bottom.
        for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
            display_.append(pieces[i]);
        }
    }
}

void TChatEdit::paintEvent(QPaintEvent*) {
    QPainter screen(this);
    Paint(screen);
}

void TChatEdit::Paint(QPainter& screen) {
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(bkColor_);
    if (!display_.isEmpty()) {
        QPainter p(&picture);
        QBrush brush = canvasBrush_;
        brush.setColor(bkColor_);
        p.setBrush(brush);
        p.setFont(font_);
        // Text is drawn with the background brush behind it.
        p.setBackground(brush);
        p.setBackgroundMode(Qt::OpaqueMode);
        const QFontMetrics metrics(font_);
        const int textHeight = metrics.height();
        const int lh = std::max(textHeight, kSmileySize);
        // Top of the bottom row, 5 pixels above the edge; each further row goes one row height up.
        // At height 160 with 20-pixel rows, y runs 135, 115, 95.
        int y = height() - lh - 5;
        // Declared outside the row loop so that a row without a valid digit keeps the colour of
        // the row drawn before it, which is the one below it on screen.
        QColor colour = palette().color(QPalette::WindowText);
        const auto& tokens = Tokens();

        for (const QString& displayLine : display_) {
            int x = 3;
            // Find the tokens, earliest first (the lower table index on equal positions), each
            // taken out of the line as it is found.
            QString rest = displayLine;
            struct Found {
                qsizetype at;
                int token;
            };
            std::vector<Found> found;
            while (found.size() < static_cast<std::size_t>(kMaxTokensPerLine)) {
                qsizetype bestAt = LLONG_MAX;
                int best = -1;
                for (int k = 0; k < static_cast<int>(tokens.size()); ++k) {
                    const qsizetype at = rest.indexOf(tokens[static_cast<std::size_t>(k)]);
                    // The strict comparison keeps the lower table index when two tokens start at
                    // the same place.
                    if (at >= 0 && at < bestAt) {
                        bestAt = at;
                        best = k;
                    }
                }
                if (best < 0) {
                    break;
                }
                // Positions refer to the text left after the removals. "1a:)b:(" gives 2 for ":)"
                // and 3 for ":(", leaving "1ab".
                rest.remove(bestAt, tokens[static_cast<std::size_t>(best)].size());
                found.push_back({bestAt, best});
            }
            // A removal can join characters into a token further left: in "1::D)", ":D" is found
            // at 2 and then ":)" at 1. Equal positions keep the order in which they were found.
            std::stable_sort(found.begin(), found.end(),
                             [](const Found& a, const Found& b) { return a.at < b.at; });

            // The colour digit: it selects the colour and is not drawn.
            if (!rest.isEmpty()) {
                const QChar digit = rest.front();
                if (digit >= QLatin1Char('1') && digit <= QLatin1Char('5')) {
                    colour = textColors_[static_cast<std::size_t>(digit.unicode() - '1')];
                }
            }
            p.setPen(colour);
            const int baseline = y + metrics.ascent();
            qsizetype from = 1;  // after the colour digit
            for (const Found& f : found) {
                // Never goes back before from, so a token at position 0 does not bring the undrawn
                // first character into the text.
                const qsizetype at = std::max<qsizetype>(f.at, from);
                const QString before = rest.mid(from, at - from);
                if (!before.isEmpty()) {
                    p.drawText(x, baseline, before);
                    x += metrics.horizontalAdvance(before);
                }
                from = at;
                const int top = y + std::abs(textHeight - kSmileySize) / 2;
                // A smiley at the right or bottom edge is cut, not squeezed, because the source
                // cell gets the same reduced size. Token 17 comes from column 2, row 3, so its
                // cell starts at (40, 60).
                const int w = std::min(kSmileySize, width() - 1 - x);
                const int h = std::min(kSmileySize, height() - 1 - top);
                if (!smiliesPixmap_.isNull() && w > 0 && h > 0) {
                    const QRect cell((f.token % kSmiliesColumns) * kSmileySize,
                                     (f.token / kSmiliesColumns) * kSmileySize, w, h);
                    p.drawPixmap(QRect(x, top, w, h), smiliesPixmap_, cell);
                }
                x += kSmileySize;
            }
            const QString after = rest.mid(from);
            if (!after.isEmpty()) {
                p.drawText(x, baseline, after);
            }
            y -= lh;
        }
    }
    screen.drawImage(0, 0, picture);
}

void TChatEdit::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!loaded_) {
        Loaded();
    }
}

void TChatEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A Qt layout resizes the control at will; wrap again for the new size and keep the bar beside it.
    ProcessDisplay();
    placeScrollBar();
}

}  // namespace zarn::chat
