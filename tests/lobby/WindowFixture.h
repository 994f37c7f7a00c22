#pragma once
// The table window over a scripted connection, as the login and lobby windows find it, and
// typing that works for Turkish letters (one key event per character).

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "app/ClientSettings.h"
#include "support/FakeNet.h"
#include "support/FakePorts.h"
#include "ui/Unit1.h"

namespace zarn::testing {

inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

struct TableWindow {
    explicit TableWindow(app::PromptPort* realPrompts = nullptr)
        : table(settings, realPrompts != nullptr ? *realPrompts : prompts, sounds, &transport, &clock) {}

    /// The connection as a successful login leaves it.
    void connect() {
        table.session().channel().open("localhost", 27);
        transport.connect();
    }

    FakeSettings store;
    app::ClientSettings settings{store};
    FakePrompts prompts;
    FakeSounds sounds;
    FakeTransport transport;
    FakeClock clock;
    FakeBrowser browser;
    ui::Form1 table;
};

}  // namespace zarn::testing
