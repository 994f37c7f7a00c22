/*
 * Shows finished hands in two ways: a small panel that hides itself after a time, and a table
 * dialog with one row per hand. Both read table::HandEnd records and write points through
 * pointsChange. showHand fills the panel, notes the clock and starts a timer that polls the clock
 * until the time is up. The panel does not open the dialog itself; its button only emits
 * sheetWanted.
 */
#include "ui/HandEndPanel.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace zarn::ui {

namespace {

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// "7 → 5 (−2)": the points before and after, and the change when there is one.
QString pointsChange(int before, int after) {
    QString text = QStringLiteral("%1 → %2").arg(before).arg(after);
    if (after != before) {
        // The sign is added apart from the absolute value, so that a loss gets the typographic
        // minus instead of a hyphen.
        text += QStringLiteral(" (%1%2)")
                    .arg(after > before ? QStringLiteral("+") : QStringLiteral("−"))
                    .arg(std::abs(after - before));
    }
    return text;
}

}  // namespace

ScoreSheet::ScoreSheet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ScoreSheet"));
    setWindowTitle(QStringLiteral("Puan Tablosu"));
    Table = new QTableWidget(this);
    Table->setObjectName(QStringLiteral("ScoreTable"));
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Table);
    auto* close = new QPushButton(QStringLiteral("Kapat"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close);
    resize(460, 260);
}

void ScoreSheet::showHands(const std::vector<table::HandEnd>& hands) {
    // clear() drops items and headers but keeps the table's dimensions, so both counts are set
    // anew afterwards.
    Table->clear();
    Table->setColumnCount(4);
    Table->setRowCount(static_cast<int>(hands.size()));
    // back() needs at least one hand. The newest hand's names head the columns for the older rows
    // too.
    if (!hands.empty()) {
        QStringList names;
        for (const std::string& n : hands.back().names) {
            names << utf8(n);
        }
        Table->setHorizontalHeaderLabels(names);
    }
    for (int row = 0; row < static_cast<int>(hands.size()); ++row) {
        const table::HandEnd& h = hands[static_cast<std::size_t>(row)];
        // The table takes ownership of its header items and cells, and deletes them when they are
        // replaced or cleared.
        Table->setVerticalHeaderItem(row, new QTableWidgetItem(QStringLiteral("%1. el").arg(h.number)));
        for (int seat = 0; seat < 4; ++seat) {
            auto* item = new QTableWidgetItem(pointsChange(h.before[static_cast<std::size_t>(seat)],
                                                           h.after[static_cast<std::size_t>(seat)]));
            item->setToolTip(utf8(h.how));
            Table->setItem(row, seat, item);
        }
    }
}

HandEndPanel::HandEndPanel(QWidget* board, std::function<std::uint32_t()> nowMs)
    : QFrame(board), nowMs_(std::move(nowMs)) {
    setObjectName(QStringLiteral("HandEndPanel"));
    setGeometry(784, 146, 206, 246);
    setStyleSheet(QStringLiteral(
        "#HandEndPanel { background: rgba(0, 40, 0, 215); border: 1px solid rgba(255, 233, 168, 160);"
        " border-radius: 6px; }"
        "QLabel { color: #f4f1e6; }"));
    Title = new QLabel(this);
    Title->setObjectName(QStringLiteral("HandEndTitle"));
    Title->setGeometry(10, 8, 160, 18);
    Title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px; color: #ffe9a8;"));
    CloseButton = new QToolButton(this);
    CloseButton->setObjectName(QStringLiteral("HandEndClose"));
    CloseButton->setText(QStringLiteral("×"));
    CloseButton->setToolTip(QStringLiteral("Kapat"));
    CloseButton->setGeometry(178, 6, 20, 20);
    // Closing by hand only hides the panel; the timer stops itself at its next tick, when it finds
    // the panel hidden.
    connect(CloseButton, &QToolButton::clicked, this, &QWidget::hide);
    How = new QLabel(this);
    How->setObjectName(QStringLiteral("HandEndHow"));
    How->setGeometry(10, 30, 186, 48);
    How->setWordWrap(true);
    How->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Points = new QLabel(this);
    Points->setObjectName(QStringLiteral("HandEndPoints"));
    Points->setGeometry(10, 82, 186, 120);
    Points->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text shows markup characters in player names as typed, and keeps the line breaks that
    // showHand puts between the players.
    Points->setTextFormat(Qt::PlainText);
    SheetButton = new QPushButton(QStringLiteral("Puan Tablosu"), this);
    SheetButton->setObjectName(QStringLiteral("HandEndSheet"));
    SheetButton->setGeometry(10, 210, 110, 26);
    connect(SheetButton, &QPushButton::clicked, this, [this] { emit sheetWanted(); });
    // Polling four times a second means the panel may close about a quarter of a second late.
    expiry_.setInterval(250);
    connect(&expiry_, &QTimer::timeout, this, [this] {
        // The unsigned difference stays right when the clock wraps: shown at 4294967000 and now at
        // 704, it gives 1000 ms.
        if (!isVisible() || nowMs_() - shownAt_ >= static_cast<std::uint32_t>(kShownMs)) {
            hide();
            expiry_.stop();
        }
    });
    // Without this the panel would appear, still empty, together with its parent.
    hide();
}

void HandEndPanel::showHand(const table::HandEnd& end) {
    Title->setText(QStringLiteral("%1. el bitti").arg(end.number));
    How->setText(utf8(end.how));
    QStringList lines;
    for (std::size_t seat = 0; seat < 4; ++seat) {
        lines << utf8(end.names[seat]) + QStringLiteral(": ") +
                     pointsChange(end.before[seat], end.after[seat]);
    }
    Points->setText(lines.join(QLatin1Char('\n')));
    // A hand shown while the panel is still open restarts the full display time.
    shownAt_ = nowMs_();
    show();
    raise();
    expiry_.start();
}

}  // namespace zarn::ui
