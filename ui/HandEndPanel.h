#pragma once
// The end of a hand, told over the board: who finished and how, each player's points before and
// after, and a button for the game's score sheet. It sits in the free column right of the board,
// never over a place the player uses, blocks nothing, and closes itself after a while.

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "table/HandLog.h"

namespace zarn::ui {

/// The score sheet: one row per hand of the running game, one column per player.
class ScoreSheet final : public QDialog {
    Q_OBJECT
public:
    explicit ScoreSheet(QWidget* parent);
    void showHands(const std::vector<table::HandEnd>& hands);
    QTableWidget* Table = nullptr;
};

class HandEndPanel final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShownMs = 15'000;

    /// `nowMs` is the table's clock; the panel closes itself kShownMs after it was shown.
    HandEndPanel(QWidget* board, std::function<std::uint32_t()> nowMs);
    void showHand(const table::HandEnd& end);

    QLabel* Title = nullptr;
    QLabel* How = nullptr;
    QLabel* Points = nullptr;
    QPushButton* SheetButton = nullptr;  // "Puan Tablosu"
    QToolButton* CloseButton = nullptr;

signals:
    void sheetWanted();

private:
    std::function<std::uint32_t()> nowMs_;
    std::uint32_t shownAt_ = 0;
    QTimer expiry_;
};

}  // namespace zarn::ui
