#pragma once
// The turn clock on the board: a ring beside the turn marker that empties as the turn's time runs
// out, with the seconds left in its middle. In the last ten seconds it turns red.

#include <QLabel>

namespace zarn::ui {

class TurnClock final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSize = 34;
    static constexpr int kWarningMs = 10'000;

    explicit TurnClock(QWidget* parent);

    /// Shows `leftMs` of `totalMs`; the text is the whole seconds left, rounded up.
    void setTime(int leftMs, int totalMs);
    bool warning() const { return leftMs_ <= kWarningMs; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int leftMs_ = 0;
    int totalMs_ = 1;
};

}  // namespace zarn::ui
