#pragma once
// TChatEdit: a self-drawn chat display. Text lines are shown bottom-up, the newest at the bottom,
// wrapped at word boundaries to the control's width, each in one of five colours, with text
// smileys such as ":)" drawn as 20 x 20 pictures cut from a smilies picture (5 columns by 7 rows
// of cells in token order; its bottom-left pixel's colour is transparent).
//
// A stored line is a colour digit followed by its text: "1".."5" select TextColor1..TextColor5;
// any other first character keeps the colour of the line drawn before it (the first line drawn
// uses the palette's text colour). The first character is never drawn.
//
// It is a plain widget without a native window of its own; an attached vertical scroll bar is
// placed beside it and kept in range, and feeding the bar's position back into Position is the
// owner's business.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

namespace zarn::chat {

class TChatEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QScrollBar* ScrollBar READ ScrollBar WRITE SetScrollBar)
    Q_PROPERTY(int NrLines READ GetNrLines)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(uint Position READ Position WRITE SetPosition)
    Q_PROPERTY(QColor BkColor READ BkColor WRITE SetBkColor)
    Q_PROPERTY(QColor TextColor1 READ TextColor1 WRITE SetTextColor1)
    Q_PROPERTY(QColor TextColor2 READ TextColor2 WRITE SetTextColor2)
    Q_PROPERTY(QColor TextColor3 READ TextColor3 WRITE SetTextColor3)
    Q_PROPERTY(QColor TextColor4 READ TextColor4 WRITE SetTextColor4)
    Q_PROPERTY(QColor TextColor5 READ TextColor5 WRITE SetTextColor5)
    Q_PROPERTY(QString SmiliesFile READ SmiliesFile WRITE setSmiliesFile)

public:
    static constexpr int kSmileySize = 20;
    static constexpr int kSmiliesColumns = 5;
    static constexpr int kMaxTokensPerLine = 100;
    /// The 35 smiley tokens in table order; token k is the cell (k mod 5, k div 5).
    static const std::array<QString, 35>& Tokens();

    /// Create: empty lists, a new font, an empty smilies picture, Position 0, no scroll bar,
    /// a white background and five black text colours.
    explicit TChatEdit(QWidget* owner = nullptr);
    ~TChatEdit() override;

    /// Loaded: to be called once the properties are set (as a form does after reading them). Loads
    /// SmiliesFile, reporting "Smilies file not found" when it is missing, and shows the newest
    /// line. Runs by itself at the first show when the owner has not called it.
    void Loaded();
    /// Loads SmiliesFile when it exists; no message otherwise.
    void LoadSmilies();
    /// Drawing surface: solid brush in the window colour, black solid pen.
    void ResetCanvas();

    void AddLine(const QString& text);
    void AddLines(const QStringList& lines);
    void Clear();

    QScrollBar* ScrollBar() const { return scrollBar_; }
    void SetScrollBar(QScrollBar* bar);
    int GetNrLines();
    QFont Font() const { return font_; }
    void SetFont(const QFont& font);
    uint Position() const { return position_; }
    void SetPosition(uint n);
    QColor BkColor() const { return bkColor_; }
    void SetBkColor(const QColor& colour);
    QColor TextColor1() const { return textColors_[0]; }
    QColor TextColor2() const { return textColors_[1]; }
    QColor TextColor3() const { return textColors_[2]; }
    QColor TextColor4() const { return textColors_[3]; }
    QColor TextColor5() const { return textColors_[4]; }
    void SetTextColor1(const QColor& colour) { setTextColor(0, colour); }
    void SetTextColor2(const QColor& colour) { setTextColor(1, colour); }
    void SetTextColor3(const QColor& colour) { setTextColor(2, colour); }
    void SetTextColor4(const QColor& colour) { setTextColor(3, colour); }
    void SetTextColor5(const QColor& colour) { setTextColor(4, colour); }
    QString SmiliesFile() const { return smiliesFile_; }
    /// Writing the path loads nothing: Loaded and LoadSmilies do.
    void setSmiliesFile(const QString& path) { smiliesFile_ = path; }

    /// The width of `text` as drawn: each token occurrence counts 20 pixels, its characters nothing.
    int TextWidth(const QString& text) const;
    /// Rebuilds the display lines (bottom first) from Position, wrapping lines wider than the control.
    void ProcessDisplay();

    /// The stored lines and the display lines (bottom line first), for owners and tests.
    const QStringList& lines() const { return lines_; }
    const QStringList& displayLines() const { return display_; }
    const QImage& smilies() const { return smilies_; }

    /// How the "Smilies file not found" box is shown (caption, text); by default an OK box that
    /// does not block the caller.
    std::function<void(const QString& caption, const QString& text)> reportError;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Paint: draws the display lines into an off-screen picture, then copies it in one step.
    void Paint(QPainter& screen);
    void setTextColor(int index, const QColor& colour);
    void setTransparency();
    void placeScrollBar();
    int lineHeight() const;

    QStringList lines_;
    QStringList display_;
    QFont font_;
    QImage smilies_;
    QPixmap smiliesPixmap_;
    QString smiliesFile_;
    QPointer<QScrollBar> scrollBar_;
    uint position_ = 0;
    int nrLines_ = 0;  // the cached line count
    QColor bkColor_ = Qt::white;
    std::array<QColor, 5> textColors_{Qt::black, Qt::black, Qt::black, Qt::black, Qt::black};
    QBrush canvasBrush_;
    QPen canvasPen_;
    bool loaded_ = false;
};

}  // namespace zarn::chat
