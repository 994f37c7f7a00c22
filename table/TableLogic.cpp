/*
 * Turns the server's messages and the user's button presses into changes of the table state, the
 * tile set and the board labels, then tells the host to render them. A seat reply fixes the user's
 * own seat in GameState; the game start uses it to turn the server's absolute seats into relative
 * ones, where 1 is the user. Each deal then rebuilds the board, and a score update with a zero in
 * it ends the game. Names and transcript text are kept as Windows-1254, while prompts and the hand
 * log get UTF-8, so conversions happen where text crosses over.
 */
#include "table/TableLogic.h"

#include <algorithm>
#include <cstdio>

#include "net/Cp1254.h"

namespace zarn::table {

namespace {

constexpr std::uint32_t kOwnShowPauseMs = 60'000;
constexpr std::uint32_t kPartnerRackPauseMs = 50'000;
// Indexed by the number in the seat reply: index 2 gives 11 points. onSeatReply checks the range
// 0..3 before using it.
constexpr std::array<int, 4> kStartPoints{5, 7, 11, 21};

std::string number(int n) {
    return std::to_string(n);
}

}  // namespace

RatingColour ratingColour(int rating) {
    if (rating < 1500) {
        return RatingColour::Black;
    }
    if (rating < 1900) {
        return RatingColour::Yellow;
    }
    if (rating < 2300) {
        return RatingColour::Blue;
    }
    return RatingColour::White;
}

TableLogic::TableLogic(TableHost& host, app::PromptPort& prompts, chat::TranscriptPort& transcript,
                       const net::Clock& clock, TableTerms terms)
    : host_(host),
      prompts_(prompts),
      transcript_(transcript),
      clock_(clock),
      terms_(terms),
      geometry_(BoardGeometry::layout()) {
    state_.TurnPhase = TurnPhases::kDraw;
}

// Takes UTF-8 and converts it. Text that already holds seat names is Windows-1254 and must go to
// the transcript directly, or it would be converted twice.
void TableLogic::notice(std::string_view utf8, int style) {
    transcript_.AddNotice(text::wire(utf8), style);
}

int TableLogic::AbsoluteSeat(int relative) const {
    // In seat 3, relative 2 gives (3 + 2 - 2) % 4 + 1 = 4, and relative 3 wraps round to 1. Adding
    // 4 before the second remainder keeps the result in 1..4 even when the sum is negative.
    return ((state_.GameState + relative - 2) % 4 + 4) % 4 + 1;
}

int TableLogic::RelativeSeat(int absolute) const {
    // The inverse of AbsoluteSeat: seen from seat 3, absolute 1 gives (1 - 3 + 4) % 4 + 1 = 3.
    return ((absolute - state_.GameState + 4) % 4 + 4) % 4 + 1;
}

// ---------------------------------------------------------------------------------------------
// Seats and turns
// ---------------------------------------------------------------------------------------------

std::string okeyNameText(int colour, int value) {
    // The empty first entry lets colours 1..4 index the table directly.
    static constexpr std::array<const char*, 5> kColourNames{"", "siyah", "kırmızı", "yeşil", "mavi"};
    if (colour < 1 || colour > 4 || value < 1 || value > 13) {
        return {};
    }
    return std::string("Okey: ") + kColourNames[static_cast<std::size_t>(colour)] + " " + number(value);
}

// Starts the clock and moves the marker for a relative seat. TurnSeat is left to the caller, and
// so is the phase when the turn is the user's; a value outside 1..4 changes nothing.
void TableLogic::ShowTurn(int r) {
    if (r >= 1 && r <= 4) {
        // The clock starts with the turn; each player's first turn of a hand is longer.
        bool& hadFirst = hadFirstTurn_[static_cast<std::size_t>(r - 1)];
        board_.turnStartedMs = clock_.nowMs();
        // With the default terms a player's first turn of a hand runs 90 + 30 = 120 seconds and
        // later ones 90.
        board_.turnDeadlineMs =
            board_.turnStartedMs + terms_.turnMs + (hadFirst ? 0 : terms_.firstTurnExtraMs);
        hadFirst = true;
    }
    if (r == 1) {
        board_.turnMarker = 1;
        host_.turnAlert();
        host_.playSound(app::GameSound::YourTurn);
    } else if (r >= 2 && r <= 4) {
        board_.turnMarker = r;
        state_.TurnPhase = TurnPhases::kOthersTurn;
        host_.playSound(app::GameSound::OtherTurn);
    } else {
        return;
    }
    changed();
}

void TableLogic::ShowScores() {
    // Scores stay in the server's absolute seat order, unlike the name labels, which go by
    // relative seat. Index 0 here is seat 1, not the user.
    for (std::size_t i = 0; i < 4; ++i) {
        board_.scoreNames[i] = state_.SeatNames[i] + ":";
        board_.scores[i] = number(state_.Scores[i]);
    }
    changed();
}

void TableLogic::Button1Click() {
    // The user counts as unseated until onSeatReply brings a seat.
    state_.GameState = -1;
    state_.PendingDeal.clear();
    const int character = host_.characterNumber();
    std::array<std::uint8_t, 4> token{};
    const std::array<std::uint8_t, 4> last = host_.startToken();
    for (std::size_t i = 0; i < token.size(); ++i) {
        // Each byte advances on its own and wraps at 256 without a carry: 250 plus 10 gives 4.
        token[i] = static_cast<std::uint8_t>(last[i] + terms_.tokenAddends[i]);
    }
    // The server expects each start's token one step on from the last one it saw: the token
    // advances only when this start really went out.
    const auto line = net::startCommand(character, token);
    if (line && host_.sendCommand(*line)) {
        host_.setStartToken(token);
    }
}

void TableLogic::onSeatReply(const net::SeatReply& m) {
    host_.clearLastPrivateSender();
    if (m.seat) {
        // The fields of the reply are optional. Those that are missing leave the earlier value
        // standing, here and for the game kind, the points and the rack permission below.
        state_.GameState = *m.seat;
    }
    if (state_.GameState < 1) {
        // A seat line without a readable seat leaves the user where he was: unseated.
        state_.GameState = -1;
        host_.focusChatInput();
        return;
    }
    // The waiting times for showing racks belong to one seating, so a new seat starts without
    // them.
    lastOwnShow_.reset();
    lastPartnerRack_.reset();
    if (m.pairedGame) {
        state_.PairedGame = *m.pairedGame;
    }
    if (m.startPointsIndex && *m.startPointsIndex >= 0 && *m.startPointsIndex <= 3) {
        state_.StartPoints = kStartPoints[static_cast<std::size_t>(*m.startPointsIndex)];
    }
    if (m.showRackAllowed) {
        state_.ShowRackAllowed = *m.showRackAllowed;
    }
    // Must follow the start points above, since every seat begins with that value.
    state_.Scores.fill(state_.StartPoints);
    board_.startVisible = false;
    notice(number(state_.GameState) + ". ıstakanın başına oturduk. Puanlar " + number(state_.StartPoints) +
           (state_.PairedGame ? "'den düşülecek ve eşli oyun oynanacak."
                              : "'den düşülecek ve puanlı oyun oynanacak."));
    host_.focusChatInput();
    changed();
}

void TableLogic::onTableFull(const net::TableFull& m) {
    host_.clearLastPrivateSender();
    const auto& n = m.names;
    // The names arrive as Windows-1254 and the prompt takes UTF-8, so each is converted.
    prompts_.showMessage("Masa dolu! Şu anda " + text::utf8(n[0]) + ", " + text::utf8(n[1]) + ", " +
                         text::utf8(n[2]) + " ve " + text::utf8(n[3]) + " oyun oynuyor.");
    state_.GameState = -1;
    host_.focusChatInput();
}

void TableLogic::onGameStart(const net::GameStart& m) {
    hands_.newGame();
    for (std::size_t i = 0; i < 4; ++i) {
        state_.SeatNames[i] = m.names[i];
        state_.SeatRatings[i] = number(m.ratings[i]);
    }
    // A game start that finds the user unseated lays the seats out as if from seat 1.
    const int saved = state_.GameState;
    // AbsoluteSeat needs a real seat, so 1 stands in during the layout. The saved value is put
    // back before the phase is chosen, which depends on the true seat.
    if (state_.GameState < 1) {
        state_.GameState = 1;
    }
    for (int r = 1; r <= 4; ++r) {
        // For a user in seat 3, relative 1 reads absolute index 2, so the user's own name lands on
        // the first label and the others follow in order.
        const auto a = static_cast<std::size_t>(AbsoluteSeat(r) - 1);
        const auto ri = static_cast<std::size_t>(r - 1);
        board_.names[ri] = state_.SeatNames[a];
        board_.ratings[ri] = "(" + state_.SeatRatings[a] + ")";
        board_.ratingColours[ri] = ratingColour(m.ratings[a]);
    }
    state_.GameState = saved;
    for (int r = 1; r <= 4; ++r) {
        // Absolute seat 1 opens the game. Looking for its name among the relative labels gives the
        // turn seat: for a user in seat 3 that is 3.
        if (board_.names[static_cast<std::size_t>(r - 1)] == state_.SeatNames[0]) {
            state_.TurnSeat = r;
        }
    }
    ShowTurn(state_.TurnSeat);
    setCentreCount(48);
    // Set after ShowTurn, which leaves the phase alone on the user's turn. The player in seat 1
    // opens with a discard, without drawing first.
    state_.TurnPhase = state_.GameState == 1 ? TurnPhases::kDiscard : TurnPhases::kOthersTurn;
    board_.startVisible = false;
    host_.focusChatInput();
    changed();
}

void TableLogic::onUserLeft(const net::UserLeft& m) {
    const std::string& name = m.name;
    // The user's own name is ignored here because standing up is handled by Button2Click.
    if (name.empty() || name == "0" || name == "1" || name == host_.ownName()) {
        return;
    }
    transcript_.AddNotice(name + text::wire(" masadan ayrıldı."), chat::kHeading);
    host_.removeUserEntries(name);
    for (std::size_t r = 0; r < board_.names.size(); ++r) {
        if (board_.names[r] == name) {
            // The start button comes back only for a user who has no seat; someone already seated
            // keeps waiting for the others.
            if (state_.GameState == -1) {
                board_.startVisible = true;
            }
            board_.names[r].clear();
            host_.clearSeatPicture(static_cast<int>(r) + 1);
        }
    }
    changed();
}

void TableLogic::Button2Click() {
    auto standUp = [this] {
        // The cleanup waits for the server's answer, so the transcript and user list stay as they
        // are until the request has been read.
        host_.requestAndDiscard("c \n", [this] {
            host_.clearUserList();
            transcript_.ClearTranscript();
            board_.startVisible = true;
            host_.hideTableHeader();
            changed();
            host_.showLobby();
        });
    };
    if (state_.GameState != -1) {
        // The callback holds its own copy of standUp, so it stays usable if the answer comes after
        // this method has returned.
        prompts_.askYesNo("Onaylayınız", "Masadan kalkmak istediğinizden emin misiniz?", [standUp](bool yes) {
            if (yes) {
                standUp();
            }
        });
        return;
    }
    standUp();
}

// ---------------------------------------------------------------------------------------------
// The server's game messages
// ---------------------------------------------------------------------------------------------

void TableLogic::setCentreCount(int count) {
    // The number and its label change together. EndGame sets them itself, because it wants an
    // empty label and not a 0.
    state_.CentreCount = count;
    board_.centreCount = number(count);
}

std::array<std::string, 4> TableLogic::seatNamesUtf8() const {
    std::array<std::string, 4> names;
    for (std::size_t i = 0; i < 4; ++i) {
        names[i] = text::utf8(state_.SeatNames[i]);
    }
    return names;
}

void TableLogic::centreRanOut() {
    hands_.centreRanOut(seatNamesUtf8(), state_.Scores);
}

// Changes only the place and the raise order. InHand and StackOrder are the caller's to set, as
// the moves in Image1MouseUp do.
void TableLogic::PlaceTile(int index, int position) {
    tiles_[index].Position = position;
    raisedAt_[static_cast<std::size_t>(index)] = ++raiseCounter_;
}

void TableLogic::ClearBoard() {
    tiles_.ClearBoard();
    board_.okeyName.clear();
    clearHints();
    // Any drag is dropped too, so a mouse-up that follows finds nothing to place on the new board.
    draggedTile_ = kNoTile;
    draggingPile_ = false;
    dragAt_.reset();
    finishingTile_ = kNoTile;
}

void TableLogic::tileNotFound(net::WireTile tile) {
    const std::string code = net::formatTileCode(tile);
    prompts_.showMessage(text::utf8(tileNotFoundMessage(code)));
    for (const std::string& line : tiles_.tileDumpLines()) {
        transcript_.AddChatLine(line);
    }
}

void TableLogic::onDeal(const net::Deal& m) {
    // A deal ends the wait for an earlier draw; with the flag left set, the mouse-down handlers
    // would go on refusing input.
    state_.DrawPending = false;
    ShowScores();
    host_.playSound(app::GameSound::Deal);
    ApplyDeal(m);
    host_.focusChatInput();
}

// Rebuilds the board from an empty one: first the indicator's record, then the records of the
// dealt tiles, then their slots. The order matters, because the hand must not claim the record
// that serves as the indicator.
void TableLogic::ApplyDeal(const net::Deal& deal) {
    ClearBoard();
    if (std::any_of(state_.Scores.begin(), state_.Scores.end(), [](int s) { return s == 0; })) {
        changed();
        return;  // no deal is laid out while a game is over
    }
    // The indicator: the lowest record with its face.
    tiles_.IndicatorIndex = kNoTile;
    for (int i = 0; i < kTileCount; ++i) {
        if (tiles_[i].Colour == deal.indicator.colour && tiles_[i].Value == deal.indicator.value) {
            tiles_.IndicatorIndex = i;
            break;
        }
    }
    for (const net::WireTile& t : deal.tiles) {
        for (int i = 0; i < kTileCount; ++i) {
            const TileRecord& r = tiles_[i];
            // InHand marks a record as taken, so the second of two equal tiles finds the other
            // record. A dealt tile with the indicator's face likewise gets the one that is not the
            // indicator.
            if (r.Colour == t.colour && r.Value == t.value && i != tiles_.IndicatorIndex && !r.InHand) {
                tiles_[i].InHand = true;
                break;
            }
        }
    }
    int slot = 0;
    // Slots fill from 0 in record order, not in the order the tiles arrived.
    for (int i = 0; i < kTileCount && slot < TilePosition::kSlotCount; ++i) {
        if (tiles_[i].InHand) {
            PlaceTile(i, slot++);
        }
    }
    state_.PendingDeal.clear();
    state_.DoublesChosen = false;
    state_.MayShowIndicator = true;
    if (tiles_.IndicatorIndex != kNoTile) {
        tiles_.PlaceIndicator();
        // The indicator does not pass through PlaceTile, so its raise number is given here.
        raisedAt_[static_cast<std::size_t>(tiles_.IndicatorIndex)] = ++raiseCounter_;
    }
    if (const auto okey = tiles_.okeyFace()) {
        board_.okeyName = text::wire(okeyNameText(okey->colour, okey->value));
    }
    // Must come before ShowTurn, so that the opening turn of the new hand gets the extra time
    // again.
    hadFirstTurn_.fill(false);
    hands_.dealt(state_.Scores, deal.indicator);
    ShowTurn(state_.TurnSeat);
    setCentreCount(48);
    changed();
}

void TableLogic::onScoreUpdate(const net::ScoreUpdate& m) {
    state_.Scores = m.scores;
    std::string text = "Puanlar: ";
    for (std::size_t i = 0; i < 4; ++i) {
        text += state_.SeatNames[i] + ":" + number(state_.Scores[i]);
        if (i < 3) {
            text += " ";
        }
    }
    transcript_.AddNotice(text, chat::kNormalText);
    // The hand log gets the result before EndGame clears the board.
    hands_.scored(seatNamesUtf8(), state_.Scores);
    ShowScores();
    // A single zero is enough to end the game: 3, 0, 5, 5 goes on to EndGame, while 3, 1, 5, 5
    // waits for the next deal.
    if (std::all_of(state_.Scores.begin(), state_.Scores.end(), [](int s) { return s != 0; })) {
        return;
    }
    EndGame(text::wire("Oyun bitti."));
}

void TableLogic::EndGame(std::string_view noticeText) {
    ClearBoard();
    transcript_.AddNotice(noticeText, chat::kNormalText);
    transcript_.AddSeparator();
    state_.GameState = -1;
    state_.TurnPhase = TurnPhases::kNoGame;
    // Turn seat 0 is what the mouse handlers read as a game that has not started.
    state_.TurnSeat = 0;
    for (auto& label : board_.names) {
        label.clear();
    }
    // No turn is running and no pile is left: neither marker nor count stays up, nor the
    // pictures of the seats whose names went.
    board_.turnMarker = 0;
    state_.CentreCount = 0;
    board_.centreCount.clear();
    // The user's own picture, relative seat 1, stays, as he is still at the table; EnterNewTable
    // clears all four.
    for (int seat = 2; seat <= 4; ++seat) {
        host_.clearSeatPicture(seat);
    }
    board_.startVisible = true;
    changed();
}

void TableLogic::EnterNewTable() {
    // Tiles, drags and hints live outside state_ and board_, so replacing those two would not
    // reset them.
    ClearBoard();
    state_ = TableState{};
    board_ = BoardLabels{};
    lastOwnShow_.reset();
    lastPartnerRack_.reset();
    for (int seat = 1; seat <= 4; ++seat) {
        host_.clearSeatPicture(seat);
    }
    changed();
}

// ---------------------------------------------------------------------------------------------
// Doubles, showing the rack, the partner rack window
// ---------------------------------------------------------------------------------------------

void TableLogic::Button3Click() {
    if (state_.DoublesChosen) {
        prompts_.showMessage("Zaten çifte gidiyorsunuz!");
        return;
    }
    // The start button still showing serves as the sign that no game is running, so this test
    // comes before the one for the turn.
    if (board_.startVisible) {
        prompts_.showMessage("Oyun daha başlamadı!");
        return;
    }
    if (state_.TurnSeat != 1) {
        prompts_.showMessage("Sıra bizde değil!");
        return;
    }
    prompts_.askYesNo(
        "Onaylayınız",
        "Çifte giderseniz normal bitiş yapamazsınız. Bunun yanında masada önceden atılmış taşların "
        "üzerine fare ile geldiğinizde taşları görebilirsiniz.\nÇifte gitmek istediğinizden emin misiniz?",
        [this](bool yes) {
            if (!yes) {
                return;
            }
            // The choice holds until the next deal or a new table resets it. The finishing check
            // gets this flag, both for the drop on the centre and for its target.
            state_.DoublesChosen = true;
            if (const auto line = net::doublesCommand()) {
                host_.sendCommand(*line);
            }
            UpdateDiscardHints();
            changed();
        });
}

void TableLogic::onDoublesNotice(const net::DoublesNotice&) {
    // The sender's seat is not read from the message; the player whose turn it is counts as the
    // one who chose. The name is already Windows-1254, so only the words after it are converted.
    if (state_.TurnSeat >= 1 && state_.TurnSeat <= 4) {
        transcript_.AddNotice("'" + board_.names[static_cast<std::size_t>(state_.TurnSeat - 1)] +
                                  text::wire("' çifte gitmeyi tercih etti."),
                              chat::kNormalText);
    }
}

void TableLogic::onChatLine(const net::ChatLine& m) {
    // "<Sistem>-Sıra sizde: 15 saniye ...": the server's own count for the user's turn.
    static const std::string prefix = text::wire("<Sistem>-Sıra sizde: ");
    if (board_.turnMarker != 1 || m.text.rfind(prefix, 0) != 0) {
        return;
    }
    std::size_t at = prefix.size();
    std::uint32_t seconds = 0;
    // The limit is tested before each digit, so the number stays at 999,999 or below and the
    // product with 1000 below still fits in 32 bits.
    while (at < m.text.size() && m.text[at] >= '0' && m.text[at] <= '9' && seconds < 100'000) {
        seconds = seconds * 10 + static_cast<std::uint32_t>(m.text[at++] - '0');
    }
    if (at == prefix.size()) {
        return;
    }
    // A line saying 15 puts the deadline 15,000 ms from now, whatever time was left before.
    board_.turnDeadlineMs = clock_.nowMs() + seconds * 1000;
    changed();
}

void TableLogic::clearHints() {
    hintOn_.fill(false);
    for (auto& h : hints_) {
        h.clear();
    }
}

void TableLogic::UpdateDiscardHints() {
    for (int i = 0; i < kTileCount; ++i) {
        const int p = tiles_[i].Position;
        hintOn_[static_cast<std::size_t>(i)] = p >= TilePosition::kOwnPile && p <= TilePosition::kLeftPile;
    }
    // The loop relies on the four discard piles having consecutive position numbers from kOwnPile
    // to kLeftPile.
    for (int place = TilePosition::kOwnPile; place <= TilePosition::kLeftPile; ++place) {
        const int top = tiles_.TopOfPile(place);
        if (top == kNoTile) {
            continue;
        }
        std::string& hint = hints_[static_cast<std::size_t>(top)];
        hint.clear();
        // Lists the pile from the newest tile down: a top of order 2 gives orders 2, 1, 0. The
        // text is stored only with the top tile.
        for (int order = tiles_[top].StackOrder; order >= 0; --order) {
            for (int i = 0; i < kTileCount; ++i) {
                const TileRecord& r = tiles_[i];
                if (r.Position != place || r.StackOrder != order) {
                    continue;
                }
                // A value of 0 marks a blank face, the false okey, which has no colour and number
                // to print.
                if (r.Value != 0) {
                    hint += colourLetter(r.Colour);
                    hint += number(r.Value) + " ";
                } else {
                    hint += "SO ";
                }
            }
        }
    }
}

void TableLogic::Button6Click() {
    if (state_.GameState < 0) {
        notice("* Oyun daha başlamadı! *");
        return;
    }
    if (!state_.PairedGame) {
        notice(
            "* Istakanızı sadece eşli oyunda ve masa özellikleri izin verdiği takdirde gösterebilirsiniz! *");
        return;
    }
    if (!state_.ShowRackAllowed) {
        notice("* Istakanızı masa özellikleri izin vermediğinden dolayı eşinize gösteremezsiniz! *");
        return;
    }
    const std::uint32_t now = clock_.nowMs();
    // Unsigned subtraction stays right when the 32-bit clock wraps: from 4,294,967,000 to 704 it
    // gives 1000. A show after 59,999 ms is refused, one after 60,000 is not.
    if (lastOwnShow_ && now - *lastOwnShow_ < kOwnShowPauseMs) {
        notice("* 1 dakika içinde birden fazla ıstaka gösterimi yapamazsınız! *");
        return;
    }
    // Noted only after every check has passed, so a refused attempt does not lengthen the wait.
    lastOwnShow_ = now;
    if (const auto line = net::showRackCommand(tiles_.wireRack())) {
        host_.sendCommand(*line);
    }
    notice("* Eşinize ıstakanız gösterildi. *");
}

void TableLogic::onPartnerRack(const net::PartnerRack& m) {
    const std::uint32_t now = clock_.nowMs();
    // Racks arriving 50,000 ms or less after the last one shown are dropped without a notice, and
    // they do not restart the pause.
    if (!lastPartnerRack_ || now - *lastPartnerRack_ > kPartnerRackPauseMs) {
        lastPartnerRack_ = now;
        // Index 2 is relative seat 3, the player opposite, who is the partner in a paired game.
        ShowRackWindow(text::wire("Istaka - [") + board_.names[2] + "]", m.rack, std::nullopt);
    }
    host_.focusChatInput();
}

// Fills the window's own tile set, so the records on the board are never touched. Each filled slot
// claims the first free record with its face, and InHand keeps two equal tiles from claiming the
// same one.
void TableLogic::ShowRackWindow(std::string caption, const net::Rack& rack,
                                std::optional<int> finishingSlot) {
    PartnerRackModel& w = partnerRack_;
    w.caption = std::move(caption);
    w.tiles.ClearBoard();
    w.finishingTile = kNoTile;
    for (int k = 0; k < TilePosition::kSlotCount; ++k) {
        const auto& token = rack[static_cast<std::size_t>(k)];
        if (!token) {
            continue;
        }
        for (int i = 0; i < kTileCount; ++i) {
            TileRecord& r = w.tiles[i];
            // False okeys are written "000": they match the records whose face is blank.
            if (r.Colour == token->colour && r.Value == token->value && !r.InHand) {
                r.Position = k;
                r.InHand = true;
                // The finishing tile is known only once its slot has claimed a record. If that
                // slot is empty, finishingTile stays kNoTile.
                if (finishingSlot && *finishingSlot == k) {
                    w.finishingTile = i;
                }
                break;
            }
        }
    }
    w.shown = true;
    ++w.showCount;
    changed();
}

void TableLogic::closePartnerRack() {
    // Only hides the window; the tiles and caption stay until the next show replaces them.
    partnerRack_.shown = false;
    changed();
}

}  // namespace zarn::table
