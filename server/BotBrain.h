#pragma once
// A bot's mind: it reads the lines a seated player receives, keeps its own view of the table the way
// a client does, and decides the next command. It knows nothing the lines did not tell it, and it
// keeps the client's pacing (one command waiting for its answer letter), so a bot is held to
// exactly the rules that bind a person's client.
//
// Its choices follow from the lines alone (no randomness), so a bot replays exactly with the deals.
// The engine seats bots as BotPlayer (server/SeatPlayer.h); tests drive whole players with it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Protocol.h"
#include "server/Game.h"

namespace zarn::server {

class BotBrain {
public:
    /// Everything a seated player's client knows in the middle of a hand: what a bot that takes
    /// over a seat is told.
    struct Snapshot {
        int seat = 1;  // 1..4
        bool pairedGame = false;
        std::vector<net::WireTile> hand;
        net::WireTile indicator;
        std::array<std::vector<net::WireTile>, 4> piles;  // by absolute seat - 1, top last
        int turnSeat = 1;
        int centreCount = 48;
        bool mayShowIndicator = false;
        bool doubles = false;
    };
    void adopt(const Snapshot& snapshot);

    /// One received line, as a client's dispatcher gets it.
    void onLine(std::string_view line);
    /// Whether the bot has a command to send now (its turn, nothing awaiting an answer).
    bool wantsToAct() const;
    /// The next command without its line feed; records its letter as awaited.
    std::optional<std::string> nextCommand();

    int seat() const { return seat_; }
    bool playing() const { return playing_; }
    const TileCounts& hand() const { return hand_; }
    /// Commands answered with a refusal ("p -", a short "d" or "e"); a sound bot sees none.
    int refusals() const { return refusals_; }

    /// How useful a tile of the hand is: partners for sets and runs, or for pairs after doubles.
    static int usefulness(const TileCounts& hand, net::WireTile tile, net::WireTile okey, bool doubles);
    /// The tile to throw: the least useful, never an okey while another tile can go.
    static net::WireTile leastUseful(const TileCounts& hand, net::WireTile okey, bool doubles);

private:
    void onMove(const net::TileMove& move);
    int leftSeat() const { return seat_ == 1 ? 4 : seat_ - 1; }
    std::vector<net::WireTile>& pile(int seat) { return piles_[static_cast<std::size_t>(seat - 1)]; }
    std::string send(const net::Command& line);

    char pending_ = 0;
    int refusals_ = 0;

    int seat_ = 0;  // 0: not seated
    bool paired_ = false;
    bool playing_ = false;
    bool handRunning_ = false;
    int turnSeat_ = 0;
    int centreCount_ = 0;
    TileCounts hand_;
    net::WireTile indicator_;
    std::array<std::vector<net::WireTile>, 4> piles_;
    bool mayShowIndicator_ = false;
    bool doubles_ = false;
    bool doublesAsked_ = false;
    bool fallback_ = false;
    std::optional<net::WireTile>
        takenTile_;  // taken from the left this turn  // after a refusal: the plainest legal move
};

}  // namespace zarn::server
