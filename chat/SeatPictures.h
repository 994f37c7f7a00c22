#pragma once
// The character pictures beside the four seats: the user's own choice (ChooseCharacter), the
// other players' choices ("v"), and the four pictures a game starts with ("k").

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "app/ClientSettings.h"
#include "net/Dispatcher.h"

namespace zarn::chat {

/// What the seat pictures need around them (the session). Relative seats: 1 the user, 2 the right-hand
/// neighbour, 3 across, 4 the left-hand neighbour.
class SeatPictureHost {
public:
    virtual ~SeatPictureHost() = default;
    /// Clears the seat's picture box and shows character `character`; -1 leaves it empty.
    virtual void showSeatPicture(int relativeSeat, int character) = 0;
    /// The name shown at the seat (the board's Label4..Label7), Windows-1254.
    virtual std::string seatName(int relativeSeat) const = 0;
    /// GameState: the user's absolute seat 1..4, or -1.
    virtual int gameState() const = 0;
    virtual bool sendCommand(const std::string& line) = 0;
};

/// Whether `n` names one of the 55 character pictures.
constexpr bool isCharacterNumber(int n) {
    return n >= 0 && n < 55;
}

/// The characters of relative seats 1..4 (index 0..3) from a GameStart's characters by absolute
/// seat, with the user at `ownSeat`. An unseated user sees the seats as if from seat 1.
std::array<int, 4> seatCharacters(int ownSeat, const std::array<int, 4>& byAbsoluteSeat);

class SeatPictures final : public net::MessageHandler {
public:
    SeatPictures(SeatPictureHost& host, app::ClientSettings& settings) : host_(host), settings_(settings) {}

    /// ChooseCharacter: the user's own picture, remembered in "a" and announced with "v n".
    /// The picker closes itself afterwards.
    void ChooseCharacter(int n);

    /// "v name n": the first of the right, across and left seats whose label shows `name` takes
    /// picture n (empty when n is out of range). The user's own picture never changes this way.
    void onCharacterShown(const net::CharacterShown& m) override;
    /// "k ...": all four pictures, relative to the user's seat.
    void onGameStart(const net::GameStart& m) override;

private:
    SeatPictureHost& host_;
    app::ClientSettings& settings_;
};

}  // namespace zarn::chat
