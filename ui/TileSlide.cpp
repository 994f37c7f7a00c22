#include "ui/TileSlide.h"

#include <QEasingCurve>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace zarn::ui {

TileSlide::TileSlide(QObject* parent) : QObject(parent) {}

void TileSlide::start(const std::vector<Move>& moves) {
    finish();
    auto* group = new QParallelAnimationGroup(this);
    for (const Move& move : moves) {
        const QPoint to = move.picture->pos();
        if (to == move.from) {
            continue;
        }
        auto* slide = new QPropertyAnimation(move.picture, "pos", group);
        slide->setDuration(kDurationMs);
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->setStartValue(move.from);
        slide->setEndValue(to);
        group->addAnimation(slide);
        move.picture->move(move.from);
    }
    if (group->animationCount() == 0) {
        delete group;
        return;
    }
    group_ = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void TileSlide::finish() {
    if (!group_) {
        return;
    }
    QParallelAnimationGroup* group = group_;
    group_ = nullptr;
    // Jumping to the end puts every picture at its end place before the group goes.
    // (a running group that reaches its end stops, and goes, by itself).
    group->setCurrentTime(group->totalDuration());
    group->stop();
}

bool TileSlide::running() const {
    return group_ && group_->state() == QAbstractAnimation::Running;
}

}  // namespace zarn::ui
