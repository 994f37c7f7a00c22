#pragma once
// The real table window on a scripted connection and recording ports, for the widget tests of the
// board: the window, a hand to start from, and where the rack slots are.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPoint>

#include <string>

#include "app/ClientSettings.h"
#include "rules/Tiles.h"
#include "support/ClientFixture.h"
#include "table/BoardGeometry.h"
#include "ui/Unit1.h"

namespace zarn::testing {

class TableWindowFixture : public ::testing::Test, public ClientFixture {
protected:
    // A player who has seen "Nasıl Oynanır" before: it does not open over the board by itself.
    TableWindowFixture() : form(session) { store.setText(app::keys::kHowToPlayShown, "1"); }

    void receive(const std::string& lines) { transport.receive(lines); }

    /// The lines that seat the user at seat 1 of a points game from 21 and deal: the user starts,
    /// holding fifteen tiles.
    static constexpr const char* kSeatAndDeal =
        "o 1 030\nk ben b c d 1500 1600 1700 1800 0 0 0 0\n"
        "t 011012022032052062072094104114124071072073074131\n";

    /// The middle of rack slot s, in board coordinates.
    static QPoint slot(int s) {
        static const auto geometry = table::BoardGeometry::layout();
        const table::PlaceRect& r = geometry.places[static_cast<std::size_t>(s)];
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    ui::Form1 form;
};

}  // namespace zarn::testing
