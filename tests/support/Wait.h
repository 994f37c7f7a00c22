#pragma once
// Waiting in a GoogleTest test for something that the event loop brings about (a timer, a
// tooltip). Qt's QTRY_ macros report to QTest, not to GoogleTest, so they must not be used here.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

namespace zarn::testing {

/// Runs the event loop until `done()` holds or `timeoutMs` pass; returns whether it held.
template <typename Condition>
bool waitUntil(Condition done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

}  // namespace zarn::testing
