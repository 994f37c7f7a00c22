#pragma once
// Slides tile pictures from where they were to where the board now has them, so that a rack that
// was arranged in one click can be followed by eye. The pictures' end places are the board's: a
// slide that is cut short (the board is drawn anew meanwhile) jumps to them.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <vector>

class QLabel;
class QParallelAnimationGroup;

namespace zarn::ui {

class TileSlide final : public QObject {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 260;

    explicit TileSlide(QObject* parent = nullptr);

    struct Move {
        QLabel* picture = nullptr;
        QPoint from;
    };
    /// Slides each picture from `from` to where it stands now; pictures that did not move stay.
    void start(const std::vector<Move>& moves);
    /// Ends a running slide at once, every picture at its end place.
    void finish();
    bool running() const;

private:
    QPointer<QParallelAnimationGroup> group_;
};

}  // namespace zarn::ui
