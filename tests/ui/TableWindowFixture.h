#pragma once
// The real table window on a scripted connection and recording ports, for the widget tests of the
// board: the window, a hand to start from, and where the rack slots are.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPoint>

#include <string>

#include "app/ClientSettings.h"
#include "support/FakeNet.h"
#include "support/FakePorts.h"
#include "ui/Unit1.h"

namespace zarn::testing {

class TableWindowFixture : public ::testing::Test {
protected:
    // A player who has seen "Nasıl Oynanır" before: it does not open over the board by itself.
    TableWindowFixture() : settings(store), form(settings, prompts, sounds, &transport, &clock) {
        store.setText(app::keys::kHowToPlayShown, "1");
    }

    void connect() {
        form.session().channel().open("localhost", 27);
        transport.connect();
    }
    void receive(const std::string& lines) { transport.receive(lines); }

    /// The lines that seat the user at seat 1 of a points game from 21 and deal: the user starts,
    /// holding fifteen tiles.
    static constexpr const char* kSeatAndDeal =
        "o 1 030\nk ben b c d 1500 1600 1700 1800 0 0 0 0\n"
        "t 011012022032052062072094104114124071072073074131\n";

    /// The middle of rack slot s, in board coordinates.
    static QPoint slot(int s) { return {148 + 40 * (s % 15) + 20, s < 15 ? 430 : 490}; }

    FakeSettings store;
    app::ClientSettings settings;
    FakePrompts prompts;
    FakeSounds sounds;
    FakeTransport transport;
    FakeClock clock;
    ui::Form1 form;
};

}  // namespace zarn::testing
