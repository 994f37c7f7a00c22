// The table window at one screen scale (ZARN_TEST_SCALE, set before the application starts; this
// file is built once per scale): the board keeps its logical geometry, the tile pictures suit the
// scale, and a tile dragged with the mouse through the platform's pixel conversion lands on the
// slot it lands on at 100 %.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <cmath>

#include "table/BoardGeometry.h"
#include "ui/TableWindowFixture.h"
#include "ui/Unit1.h"

namespace {

// Qt reads the scale once, when main() creates the application: set it before that.
const bool kScaleSet = [] {
    qputenv("QT_SCALE_FACTOR", ZARN_TEST_SCALE);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    return true;
}();

const qreal kScale = QByteArray(ZARN_TEST_SCALE).toDouble();

using zarn::ui::Form1;

class ZARN_SCALE_SUITE : public zarn::testing::TableWindowFixture {
protected:
    /// Seated at seat 1 of a points game; the user starts, holding fifteen tiles.
    void startHand() {
        form.show();
        QApplication::processEvents();
        ASSERT_TRUE(kScaleSet);
        ASSERT_DOUBLE_EQ(form.devicePixelRatioF(), kScale);  // the scale is really in force
        // The test screen is small at large scales: a window of the board's own size holds it all.
        form.showNormal();
        form.setGeometry(0, 0, Form1::kDesignWidth, Form1::kDesignHeight);
        form.SetUpBoard();
        connect();
        receive(kSeatAndDeal);
    }

    // The mouse as the platform reports it: in device pixels, converted by Qt on the way in.
    QPoint inWindow(QPoint boardPoint) const { return form.boardToWindow(boardPoint); }
    void dragTo(QPoint from, QPoint to) {
        QWindow* window = form.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(from));
        QTest::mouseMove(window, inWindow(to));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(to));
    }
};

TEST_F(ZARN_SCALE_SUITE, TheBoardKeepsItsLogicalGeometry) {
    startHand();
    EXPECT_EQ(form.Board->size(), QSize(1000, 760));
    // The board's pictures keep the geometry's logical places at every scale.
    const zarn::table::BoardPictures at;
    const auto centre = zarn::table::BoardGeometry::layout().places[zarn::table::TilePosition::kCentre];
    EXPECT_EQ(form.Image5->geometry(),
              QRect(at.rack.x, at.rack.y, zarn::table::kRackSize.width, zarn::table::kRackSize.height));
    EXPECT_EQ(form.Image12->geometry(),
              QRect(centre.left, centre.top, zarn::table::kTileSize.width, zarn::table::kTileSize.height));
    const auto geometry = zarn::table::BoardGeometry::layout();
    const auto& tiles = session.table().tiles();
    int shown = 0;
    for (int i = 0; i < zarn::table::kTileCount; ++i) {
        const int position = tiles[i].Position;
        if (position == zarn::table::TilePosition::kNone) {
            continue;
        }
        ++shown;
        const QLabel* picture = form.TilePictures[static_cast<std::size_t>(i)];
        const auto& place = geometry.places[static_cast<std::size_t>(position)];
        EXPECT_EQ(picture->geometry(), QRect(place.left, place.top, 40, 50)) << i;
        // The picture fills its 40 x 50 place; at a fractional scale it carries the device pixels.
        const QPixmap pixmap = picture->pixmap();
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(40, 50)) << i;
        const bool fractional = kScale != std::round(kScale);
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), fractional ? kScale : 1.0) << i;
    }
    EXPECT_EQ(shown, 16);
}

TEST_F(ZARN_SCALE_SUITE, ADraggedTileLandsOnTheSameSlotAsAtFullSize) {
    startHand();
    transport.takeWritten();
    const auto& tiles = session.table().tiles();
    const int first = tiles.TileAtSlot(0);
    // The border column between slots 3 and 4 belongs to slot 3, which is taken: back it goes.
    dragTo(slot(0), QPoint(148 + 40 * 4, 430));
    EXPECT_EQ(tiles[first].Position, 0);
    dragTo(slot(0), slot(20));
    EXPECT_EQ(tiles[first].Position, 20);
    EXPECT_EQ(form.TilePictures[static_cast<std::size_t>(first)]->pos(), QPoint(148 + 40 * 5, 465));
    // The user's pile is the discard.
    dragTo(slot(20), QPoint(689, 350));
    EXPECT_EQ(tiles[first].Position, zarn::table::TilePosition::kOwnPile);
    EXPECT_EQ(transport.takeWritten(), "p 012 3\n");
}

}  // namespace
