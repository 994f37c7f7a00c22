#pragma once
// The table window over a scripted connection, as the login and lobby windows find it, and
// typing that works for Turkish letters (one key event per character).

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "support/ClientFixture.h"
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

struct TableWindow : ClientFixture {
    explicit TableWindow(app::PromptPort* realPrompts = nullptr)
        : ClientFixture(realPrompts), table(session) {}

    ui::Form1 table;
};

}  // namespace zarn::testing
