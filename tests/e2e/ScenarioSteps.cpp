// The scripted player's scenario: its steps, logging in, coming back after the cut, the short turn clock.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include "e2e/Scenario.h"

namespace zarn::e2e {

// Walks the client through the scenario as a state machine, one tick per call. Message boxes come
// first, then an outstanding expectation, and only when neither holds the tick does the current
// step run. Most steps act once and call next(), and a following step watches for the result, with
// since_ as its time limit. The steps from WaitCut to WaitHandBack serve twice: first to return to
// the hand left at "masa1", then to reach the table "saat" on the short-clock server. returnTable_
// and the milestones in done select the branch.
void Player::step() {
    if (current == Step::Done) {
        return;
    }
    // A box can hold up the very change that is awaited, so it is answered before anything else.
    if (handleMessageBoxes()) {
        return;
    }
    if (awaiting_) {
        if (awaiting_->changed()) {
            // No return here: the step that waited for this runs in the same tick.
            awaiting_.reset();
        } else if (awaitClock_.elapsed() > kActionTimeoutMs) {
            fail("no effect after: " + awaiting_->what);
            return;
        } else {
            return;
        }
    }
    ui::Form1& table = p_.table();
    ui::Form2& login = p_.login();
    ui::Form3& lobby = p_.lobby();
    switch (current) {
        case Step::Login:
            // logIn() gives false until the window is ready, and the next tick tries again.
            if (logIn()) {
                shot("login", &login);
                QTest::keyClick(login.Edit2, Qt::Key_Return);  // Enter logs in
                next(Step::WaitLobby);
            }
            break;
        case Step::WaitLobby:
            if (lobby.isVisible() && !login.isVisible()) {
                done.insert("logged in");
                click(lobby.BitBtn1);  // "Listele"
                expect("listing the tables", [&lobby] { return lobby.BitBtn1->isEnabled(); });
                // The step changes at once, but its code waits until the expectation above is met.
                next(Step::ListTables);
            }
            break;
        case Step::ListTables:
            done.insert("listed tables");
            shot("lobby", &lobby);
            createTable(QStringLiteral("masa1"));
            next(Step::WaitTable);
            break;
        case Step::WaitTable:
            if (atTable(QStringLiteral("masa1"))) {
                done.insert("entered table");
                next(Step::PressStart);
            }
            break;
        case Step::PressStart:
            click(table.Button1);  // "Başlat"
            next(Step::WaitDeal);
            break;
        case Step::WaitDeal:
            // A hand is 14 tiles, or 15 for the player who starts.
            if (table.session().table().state().playing() && w_.deals > 0 && handSize() >= 14) {
                done.insert("sat and was dealt");
                const auto& names = table.session().table().state().SeatNames;
                // An empty name does not fail here; the missing milestone is reported at the end
                // of the run.
                if (std::none_of(names.begin(), names.end(),
                                 [](const std::string& n) { return n.empty(); })) {
                    done.insert("bots filled the seats");
                }
                // The baseline against which playHand() recognises the end of this hand.
                finishesAtStart_ = w_.finishes;
                next(Step::PlayHand);
            }
            break;
        case Step::PlayHand:
            playHand();
            break;
        case Step::WaitCut:
            // The box that says the connection is gone is answered in handleMessageBoxes.
            if (since_.elapsed() > kActionTimeoutMs) {
                fail("the client did not notice the cut connection");
            }
            break;
        case Step::LogInAgain:
            if (logIn()) {
                QTest::keyClick(login.Edit2, Qt::Key_Return);
                // Cleared at each login, so "Kalk" is clicked at most once for each return.
                leftStaleTable_ = false;
                next(Step::EnterAgain);
            } else if (since_.elapsed() > kActionTimeoutMs) {
                fail("the login window did not come back after the cut");
            }
            break;
        case Step::EnterAgain:
            // Either the lobby shows at once, or the old table window comes first and must be
            // left; later ticks then find the lobby.
            if (lobby.isVisible() && !login.isVisible()) {
                // The table is running its game: "create" with its name enters it.
                createTable(returnTable_);
                next(Step::StartAgain);
            } else if (!login.isVisible() && table.isVisible() && table.Button2->isVisible() &&
                       !leftStaleTable_) {
                // Logged in again, the client shows the table window it had; the new connection
                // sits at no table. "Kalk" (answered "Evet") leads to the lobby.
                leftStaleTable_ = true;
                click(table.Button2);
            } else if (since_.elapsed() > kActionTimeoutMs) {
                fail("the lobby did not come back after logging in again");
            }
            break;
        case Step::StartAgain:
            if (atTable(returnTable_)) {
                // Both counts are taken before the click, so that only a deal and a score line
                // that follow it count as the hand's return.
                dealsBefore_ = w_.deals;
                scoresBefore_ = w_.scoreUpdates;
                click(table.Button1);  // "Başlat"
                next(Step::WaitHandBack);
            } else if (since_.elapsed() > kActionTimeoutMs) {
                fail("the table did not open again");
            }
            break;
        case Step::WaitHandBack:
            if (table.session().table().state().playing() && w_.deals > dealsBefore_ && handSize() >= 14) {
                if (returnTable_ != QStringLiteral("masa1")) {
                    // The table with the short turn time: a new game, the player seated first
                    // with 15 tiles. It lets the turn run out.
                    warningsBefore_ = warningsInTranscript();
                    next(Step::LetTheTurnRunOut);
                    break;
                }
                checkHandBack();
                // checkHandBack() may have failed and set Done, which must not be overwritten with
                // PlayHand.
                if (current == Step::WaitHandBack) {
                    finishesAtStart_ = w_.finishes;
                    // Taken again after the return, so the score line that came with the hand is
                    // not mistaken for its end. If that line raised the count from 1 to 2, the
                    // hand ends only at 3.
                    scoresAtStart_ = w_.scoreUpdates;
                    next(Step::PlayHand);
                }
            } else if (since_.elapsed() > kActionTimeoutMs) {
                fail("the hand in progress did not come back after \"Başlat\"");
            }
            break;
        case Step::PickSmiley:
            click(table.GroupBox1->SpeedButton1);
            // Checked straight after the click, so the picker has to open within it.
            if (p_.smileyPicker().isVisible()) {
                shot("smiley-picker", &table, &p_.smileyPicker());
                click(p_.smileyPicker().SpeedButtons[1]);
                next(Step::SendChat);
            } else {
                fail("the smiley picker did not open");
            }
            break;
        case Step::SendChat:
            if (table.Edit1->text().isEmpty()) {
                fail("the smiley did not reach the chat input");
                break;
            }
            // Kept so that WaitChatEcho can look for this same code in the echoed line.
            smileyCode_ = table.Edit1->text().trimmed().toStdString();
            table.Edit1->setFocus();
            // Puts the cursor at the end without selecting, so the typed text follows the smiley's
            // code and does not replace it.
            table.Edit1->end(false);
            QTest::keyClicks(table.Edit1, QStringLiteral(" merhaba masa"));
            QTest::keyClick(table.Edit1, Qt::Key_Return);
            // WaitChatEcho searches from this index on and ignores older lines.
            chatLinesBefore_ = w_.chatLines.size();
            next(Step::WaitChatEcho);
            break;
        case Step::WaitChatEcho:
            for (std::size_t i = chatLinesBefore_; i < w_.chatLines.size(); ++i) {
                const std::string& line = w_.chatLines[i];
                // Name, text and smiley code must all be in one line, so another player's chat
                // cannot pass for the echo.
                if (line.find("<deneme>") != std::string::npos &&
                    line.find("merhaba masa") != std::string::npos &&
                    line.find(smileyCode_) != std::string::npos) {
                    const QString html = table.GroupBox1->rve1->document()->toHtml();
                    // The watcher proves that the line arrived; this proves that the window shows
                    // it, with the smiley as an image.
                    if (table.GroupBox1->rve1->toPlainText().contains(QStringLiteral("merhaba masa")) &&
                        html.contains(QStringLiteral("<img"))) {
                        done.insert("chat echoed with smiley");
                    } else {
                        fail("the echoed chat line is not in the transcript with its smiley");
                    }
                    next(Step::PickCharacter);
                    break;
                }
            }
            // The step is tested again because the loop may just have moved on to PickCharacter.
            if (current == Step::WaitChatEcho && since_.elapsed() > kActionTimeoutMs) {
                fail("the chat line did not come back");
            }
            break;
        case Step::PickCharacter: {
            QLabel* own = table.SeatPictures[0];
            click(own);  // Image17: the user's own picture opens the character picker
            if (!p_.characterPicker().isVisible()) {
                fail("the character picker did not open");
                break;
            }
            shot("character-picker", &table, &p_.characterPicker());
            // Saved before the choice, so that WaitCharacter can tell that the picture really
            // changed.
            pictureBefore_ = own->pixmap().toImage();
            click(p_.characterPicker().SpeedButtons[7]);
            next(Step::WaitCharacter);
            break;
        }
        case Step::WaitCharacter:
            // The setting, the closed picker and the new picture may come at different ticks; all
            // three must hold.
            if (p_.settings().characterNumber() == 7 && !p_.characterPicker().isVisible() &&
                table.SeatPictures[0]->pixmap().toImage() != pictureBefore_) {
                done.insert("character chosen");
                next(Step::AskToStandUp);
            } else if (since_.elapsed() > kActionTimeoutMs) {
                fail("the chosen character was not shown");
            }
            break;
        case Step::AskToStandUp:
            // "Kalk" during a game asks first; this time the player stays.
            click(table.Button2);
            // handleMessageBoxes() reads this step to answer "Hayır"; in another step it would
            // answer "Evet" and the player would leave.
            next(Step::DeclineToStandUp);
            break;
        case Step::DeclineToStandUp:
            // Set by handleMessageBoxes() when it clicked "Hayır". The game must still be on and
            // the lobby hidden for the answer to count.
            if (done.count("declined to stand up")) {
                if (!table.session().table().state().playing() || lobby.isVisible()) {
                    fail("the player left the game after answering Hayır");
                } else {
                    next(Step::StartVote);
                }
            } else if (since_.elapsed() > kActionTimeoutMs) {
                fail("\"Kalk\" during the game asked nothing");
            }
            break;
        case Step::StartVote: {
            click(table.BitBtn1);  // "Oylama..."
            ui::Form7& vote = p_.vote();
            if (!vote.isVisible()) {
                fail("the vote window did not open");
                break;
            }
            vote.ComboBox1->setFocus();
            // Chooses with the keyboard, as a person would. The loop has no time limit and relies
            // on the list reaching the Cancel entry.
            while (vote.ComboBox1->currentIndex() < static_cast<int>(chat::VoteKind::Cancel)) {
                QTest::keyClick(vote.ComboBox1, Qt::Key_Down);
            }
            shot("vote", &table, &vote);
            // Taken before the vote starts, so that only its own messages count.
            votesBefore_ = w_.votes.size();
            click(vote.Button1);  // "Oylamayı Başlat"
            next(Step::WaitVoteResult);
            break;
        }
        case Step::WaitVoteResult:
            // A lone person's cancel vote carries at once: the game ends, unrated.
            if (w_.votes.size() > votesBefore_ && !table.session().table().state().playing() &&
                !p_.vote().isVisible()) {
                done.insert("vote carried");
                next(Step::StandUp);
            } else if (since_.elapsed() > kActionTimeoutMs) {
                fail("the vote had no outcome");
            }
            break;
        case Step::StandUp:
            // Reached after the vote and again after the turn that ran out. If the client asks for
            // confirmation, handleMessageBoxes() answers "Evet".
            click(table.Button2);  // "Kalk"
            next(Step::WaitLobbyAgain);
            break;
        case Step::WaitLobbyAgain:
            if (lobby.isVisible()) {
                done.insert("back in the lobby");
                click(lobby.BitBtn1);
                expect("listing the tables again", [&lobby] { return lobby.BitBtn1->isEnabled(); });
                next(Step::ListAgain);
            } else if (since_.elapsed() > kActionTimeoutMs) {
                fail("the lobby did not come back after standing up");
            }
            break;
        case Step::ListAgain:
            // The table went away with its last person; the listing itself must have come back.
            done.insert("listed tables again");
            // Tells the first visit from the second: the first goes on to the other server, the
            // second closes the client.
            if (!done.count("let a turn run out")) {
                // On to the server with the short turn time: the connection is cut there too,
                // and the login goes to the other server.
                relay_.target = shortClockPort_;
                returnTable_ = QStringLiteral("saat");
                relay_.cut();
                next(Step::WaitCut);
            } else {
                next(Step::Leave);
            }
            break;
        case Step::LetTheTurnRunOut:
            letTheTurnRunOut();
            break;
        case Step::Leave:
            // Set directly and before the click, because the click ends the program and no later
            // tick should act.
            current = Step::Done;
            click(lobby.BitBtn3);  // "Oyunu Kapat": ends the program
            break;
        case Step::Done:
            break;
    }
}

// Fills in the form but leaves Enter to the caller, which lets the first login be photographed
// with its fields filled.
bool Player::logIn() {
    ui::Form2& login = p_.login();
    if (!login.isVisible() || !login.Edit1->isEnabled()) {
        return false;
    }
    login.Edit1->clear();  // a second login finds the last name there
    login.Edit2->clear();
    QTest::keyClicks(login.Edit1, QStringLiteral("deneme"));
    QTest::keyClicks(login.Edit2, QStringLiteral("gizli-parola-42"));
    return true;
}

void Player::createTable(const QString& name) {
    ui::Form3& lobby = p_.lobby();
    // Typing adds to what is in the field, so an earlier name has to go first.
    lobby.Edit1->clear();
    QTest::keyClicks(lobby.Edit1, name);
    click(lobby.BitBtn2);  // "Masayı Oluştur Ve Otur"
}

// The name alone is not enough: the lobby must be gone and the start button visible, because the
// caller clicks it next.
bool Player::atTable(const QString& name) {
    ui::Form1& table = p_.table();
    return !p_.lobby().isVisible() && table.Label2->text() == name && table.Button1->isVisible();
}

// Compares what the window shows with the table state after the return. The first mismatch fails
// and returns, so the milestone at the end means that every check passed.
void Player::checkHandBack() {
    ui::Form1& table = p_.table();
    const table::TableState& state = table.session().table().state();
    const table::TileSet& tiles = table.session().table().tiles();
    // The score line tells the old hand from a new game, which would also bring a deal and 14
    // tiles.
    if (w_.scoreUpdates <= scoresBefore_) {
        fail("no score line came back with the hand: a new game, not the one left");
        return;
    }
    if (table.NameLabels[0]->text() != QStringLiteral("deneme")) {
        fail("the player's own name is not at the bottom seat");
        return;
    }
    for (QLabel* name : table.NameLabels) {
        if (name->text().isEmpty() || !name->isVisible()) {
            fail("a seat has no name after coming back");
            return;
        }
    }
    int markers = 0;
    for (int r = 0; r < 4; ++r) {
        if (table.Shapes[static_cast<std::size_t>(r)]->isVisible()) {
            ++markers;
            // Shapes count from 0 and seats from 1: the marker at index 2 belongs to seat 3.
            if (r + 1 != state.TurnSeat) {
                fail("the turn marker is not at the seat whose turn it is");
                return;
            }
        }
    }
    // A marker at a wrong seat has failed above already, so this is reached with 0 or 1 and
    // catches the case where none shows.
    if (markers != 1) {
        fail("not exactly one turn marker shows after coming back");
        return;
    }
    int shown = 0;
    for (int i = 0; i < table::kTileCount; ++i) {
        if (tiles[i].InHand && pos::isRackSlot(tiles[i].Position) &&
            table.TilePictures[static_cast<std::size_t>(i)]->isVisible()) {
            ++shown;
        }
    }
    // handSize() ignores position and visibility, so equal numbers mean that each tile in hand
    // lies on the rack and is drawn.
    if (shown != handSize() || shown < 14 || shown > 15) {
        fail("the rack does not show the hand: " + std::to_string(shown) + " tiles");
        return;
    }
    // 48 is right when nobody has drawn from the centre since the deal (every player took a discard).
    if (table.Label3->text() != QString::number(state.CentreCount) || state.CentreCount > 48) {
        fail("the centre count is not the hand's: " + table.Label3->text().toStdString());
        return;
    }
    // In the player's own turn 15 tiles go with phase 1 and 14 with phase 0. For another seat's
    // turn the rack says nothing about the phase.
    if (state.TurnSeat == 1 && state.TurnPhase != (shown == 15 ? 1 : 0)) {
        fail("the player's turn phase does not fit the rack");
        return;
    }
    done.insert("came back to the hand");
    shot("back-after-a-drop", &table);
}

// Makes no move of its own: it watches for the warning and for the discard made in the player's
// place, which may come on different ticks.
void Player::letTheTurnRunOut() {
    ui::Form1& table = p_.table();
    const table::TableState& state = table.session().table().state();
    const table::TileSet& tiles = table.session().table().tiles();
    const bool warned = warningsInTranscript() > warningsBefore_;
    const int ownTop = tiles.TopOfPile(pos::kOwnPile);
    // The player started with 15 tiles, so 14 in hand and a visible tile on the own pile mean that
    // one was discarded. Phase 0 covers the case where the turn has already come round to seat 1
    // again.
    const bool played = ownTop != table::kNoTile &&
                        table.TilePictures[static_cast<std::size_t>(ownTop)]->isVisible() &&
                        handSize() == 14 && (state.TurnSeat != 1 || state.TurnPhase == 0);
    // The warning stays in the transcript, so it still counts when the discard follows later.
    if (warned && played) {
        done.insert("warned before the time-out");
        done.insert("let a turn run out");
        trace("the server played the turn");
        shot("turn-ran-out", &table);
        next(Step::StandUp);
    } else if (since_.elapsed() > kShortTurnSeconds * 1000 + kActionTimeoutMs) {
        fail(std::string("the turn that ran out was not ") + (warned ? "played" : "warned of"));
    }
}

// Counts over the whole transcript, so a single value says little; callers compare it with a count
// saved earlier.
int Player::warningsInTranscript() const {
    return static_cast<int>(p_.table().GroupBox1->rve1->toPlainText().count(QStringLiteral("Sıra sizde: ")));
}

// Works like warningsInTranscript(). playHand() compares the counts from before and after "Seri
// Diz" to learn whether it laid out a finish.
int Player::finishNotices() const {
    return static_cast<int>(
        p_.table().GroupBox1->rve1->toPlainText().count(QStringLiteral("Eliniz bitiyor")));
}

}  // namespace zarn::e2e
