/*
 * Keeps the seat pictures in step with the user's choice, other players' changes and the start of
 * a game. Shown seats are relative, with the user at 1, and seatCharacters turns the absolute
 * order into that one. A number that isCharacterNumber rejects is ignored when chosen and shown as
 * -1 when received.
 */
#include "chat/SeatPictures.h"

#include "net/Protocol.h"

namespace zarn::chat {

std::array<int, 4> seatCharacters(int ownSeat, const std::array<int, 4>& byAbsoluteSeat) {
    const int seat = ownSeat >= 1 && ownSeat <= 4 ? ownSeat : 1;
    std::array<int, 4> byRelativeSeat{};
    for (int r = 0; r < 4; ++r) {
        // Own seat 3 takes the absolute seats 3, 4, 1, 2 in that order; the modulo wraps past seat
        // 4.
        byRelativeSeat[static_cast<std::size_t>(r)] =
            byAbsoluteSeat[static_cast<std::size_t>((seat - 1 + r) % 4)];
    }
    return byRelativeSeat;
}

void SeatPictures::ChooseCharacter(int n) {
    if (!isCharacterNumber(n)) {
        return;
    }
    host_.showSeatPicture(1, n);
    settings_.setCharacterNumber(n);
    if (const auto line = net::characterCommand(n)) {
        host_.sendCommand(*line);
    }
}

void SeatPictures::onCharacterShown(const net::CharacterShown& m) {
    // An empty name would match the empty label of a free seat.
    if (m.name.empty()) {
        return;
    }
    // Seat 1 is left out: the user's own picture is set by ChooseCharacter and onGameStart.
    for (int seat = 2; seat <= 4; ++seat) {
        if (host_.seatName(seat) == m.name) {
            host_.showSeatPicture(seat, isCharacterNumber(m.number) ? m.number : -1);
            return;
        }
    }
}

void SeatPictures::onGameStart(const net::GameStart& m) {
    const std::array<int, 4> pictures = seatCharacters(host_.gameState(), m.characters);
    for (int seat = 1; seat <= 4; ++seat) {
        const int character = pictures[static_cast<std::size_t>(seat - 1)];
        host_.showSeatPicture(seat, isCharacterNumber(character) ? character : -1);
    }
}

}  // namespace zarn::chat
