// The scripted player's mouse and keys, message boxes, screenshots and bookkeeping.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "e2e/Scenario.h"

namespace zarn::e2e {

// Drives the client with synthetic mouse events, answers its message boxes and keeps the record a
// failure report is built from. Drags are given in board coordinates, and mouse() converts them
// for the widget that receives them. Actions do not wait for their result: expect() stores a
// condition that step() polls on later ticks. trace() appends to log_, next() moves to another
// step and restarts its clock, and fail() reads both the step and the log before it ends the event
// loop.
void Player::dragOnBoard(QPoint from, QPoint to) {
    trace("drag " + std::to_string(from.x()) + "," + std::to_string(from.y()) + " -> " +
          std::to_string(to.x()) + "," + std::to_string(to.y()));
    QWidget* board = p_.table().Board;
    QWidget* pressed = board->childAt(from);
    if (pressed == nullptr) {
        // childAt() gives null where no child lies under the point; the board itself then takes
        // the events.
        pressed = board;
    }
    // The widget that got the press also gets the moves and the release, wherever the pointer is
    // by then, as Qt does while a button is held.
    mouse(pressed, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) {
        // From (100,200) to (180,240) the moves go to (120,210), (140,220), (160,230) and
        // (180,240), so the last one is already at the drop point.
        mouse(pressed, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
    }
    mouse(pressed, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void Player::mouse(QWidget* target, QEvent::Type type, QPoint onBoard, Qt::MouseButton button,
                   Qt::MouseButtons buttons) {
    QWidget* board = p_.table().Board;
    // mapFrom() needs the board to be an ancestor of the target, which holds for any widget found
    // with childAt().
    const QPoint local = target == board ? onBoard : target->mapFrom(board, onBoard);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the event may live on the stack.
    QApplication::sendEvent(target, &event);
}

void Player::click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Returns true when a box was dealt with, and step() then does nothing else in that tick.
bool Player::handleMessageBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr || !box->isVisible()) {
            continue;
        }
        const std::string text = box->text().toStdString();
        // The same text in another step falls through to the failure below, so an unplanned
        // disconnect ends the run.
        if (current == Step::WaitCut && text == "Sunucuyla bağlantı kesildi.") {
            done.insert("saw the connection cut");
            trace("the connection is gone");
            // Its "OK" opens the login window modally: clicked from a timer of its own, so that
            // this player's ticks go on inside that window's event loop.
            QTimer::singleShot(0, box->buttons().front(),
                               [button = box->buttons().front()] { click(button); });
            // The step changes before the queued click runs, so ticks inside the login window
            // already find LogInAgain.
            next(Step::LogInAgain);
            return true;
        }
        if (text.find("Masadan kalkmak") == std::string::npos) {
            fail("unexpected message: " + text);
            box->close();
            return true;
        }
        // Only DeclineToStandUp answers "Hayır"; a stand-up question in another step gets "Evet".
        const bool stay = current == Step::DeclineToStandUp;
        const QString wanted = stay ? QStringLiteral("Hayır") : QStringLiteral("Evet");
        for (QAbstractButton* b : box->buttons()) {
            // Button texts can carry a mnemonic mark: "&Evet" compares as "Evet".
            if (b->text().remove('&') == wanted) {
                trace("answered " + wanted.toStdString());
                click(b);
                if (stay) {
                    done.insert("declined to stand up");
                }
                return true;
            }
        }
        fail("the stand-up question has no " + wanted.toStdString() + " button");
        box->close();
        return true;
    }
    return false;
}

// Holds one expectation at a time. The condition runs after the caller has returned, so it must
// not capture the caller's locals by reference.
void Player::expect(std::string what, std::function<bool()> changed) {
    awaiting_ = Awaited{std::move(what), std::move(changed)};
    awaitClock_.start();
}

void Player::expectTurnPhase(int phase, std::string what) {
    expect(std::move(what), [this, phase] {
        const table::TableState& s = p_.session().table().state();
        // The wait also ends when the turn has left seat 1 or play has stopped, since the phase
        // may then never come.
        return !s.DrawPending && (s.TurnPhase == phase || s.TurnSeat != 1 || !s.playing());
    });
}

void Player::trace(const std::string& what) {
    const table::TableState& s = p_.session().table().state();
    std::string line = what + " [seat " + std::to_string(s.TurnSeat) + " phase " +
                       std::to_string(s.TurnPhase) + " centre " + std::to_string(s.CentreCount) + "]";
    if (qEnvironmentVariableIsSet("ZARN_E2E_TRACE")) {
        std::printf("%s\n", line.c_str());
    }
    log_.push_back(std::move(line));
}

void Player::next(Step step) {
    trace("step " + std::to_string(static_cast<int>(step)));
    current = step;
    since_.start();
    // This also covers the return to a hand after the cut, so the rack is tidied once more.
    if (step == Step::PlayHand) {
        rearrangedThisHand_ = false;
    }
}

void Player::fail(const std::string& why) {
    std::string report = why + " (at step " + std::to_string(static_cast<int>(current)) + "); last actions:";
    // With 20 lines the report starts at index 8. The size test keeps the unsigned subtraction
    // from wrapping when there are fewer than 12.
    for (std::size_t i = log_.size() > 12 ? log_.size() - 12 : 0; i < log_.size(); ++i) {
        report += "\n  " + log_[i];
    }
    failures.push_back(report);
    // Set after the report has used the old step; from here step() returns at once.
    current = Step::Done;
    tick_.stop();
    QApplication::exit(1);
}

void Player::shot(const QString& name, QWidget* window, QWidget* onTop) {
    if (screenshots_.isEmpty()) {
        return;
    }
    for (QWidget* w : {window, onTop}) {
        // A window that has no native handle yet cannot be waited for, and onTop may be null.
        if (w != nullptr && w->windowHandle() != nullptr) {
            (void)QTest::qWaitForWindowExposed(w->windowHandle(), 3000);
        }
    }
    QApplication::processEvents();
    // On a real display the screen is grabbed, so windows on top (pickers, the rack window)
    // show as a player sees them; offscreen, the window draws itself.
    QPixmap picture;
    if (QScreen* screen = window->screen();
        screen != nullptr && QGuiApplication::platformName() != "offscreen") {
        const QRect r = window->frameGeometry();
        picture = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    }
    // Reached offscreen, without a screen, or when the grab gave nothing.
    if (picture.isNull()) {
        picture = window->grab();
    }
    picture.save(QDir(screenshots_).filePath(name + ".png"));
}

}  // namespace zarn::e2e
