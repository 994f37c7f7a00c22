#pragma once
// The table's game logic, without widgets: sitting down and standing up, the seats and turns,
// the server's game messages (the tile moves in TileMoves.cpp), the board's labels, doubles and
// rack showing, and (in RackHandling.cpp) what the user does with tiles. The session owns it; the
// table window renders `board()` and the tile set whenever the session says they changed and
// passes mouse events in at board coordinates.
//
// Text kept here is Windows-1254 bytes; prompts take UTF-8.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Ports.h"
#include "chat/TranscriptPort.h"
#include "net/Dispatcher.h"
#include "net/Protocol.h"
#include "net/Transport.h"
#include "rules/Arrange.h"
#include "rules/Tiles.h"
#include "table/BoardGeometry.h"
#include "table/HandLog.h"
#include "table/TableState.h"

namespace zarn::table {

/// Colour of a rating label.
enum class RatingColour { Black, Yellow, Blue, White };
/// Below 1500 black, 1500..1899 yellow, 1900..2299 blue, 2300 and above white.
RatingColour ratingColour(int rating);

/// The labels and markers of the board, as the table window shows them.
struct BoardLabels {
    std::array<std::string, 4> names;    // Label4..Label7 by relative seat
    std::array<std::string, 4> ratings;  // Label8..Label11: "(" + rating + ")"
    std::array<RatingColour, 4> ratingColours{};
    std::array<std::string, 4> scoreNames;  // Label12..Label15: name + ":"
    std::array<std::string, 4> scores;      // Label16..Label19
    std::string centreCount;                // Label3
    int turnMarker = 0;                     // the relative seat whose marker shows; 0 none
    bool startVisible = true;               // "Başlat"
    std::string okeyName;                   // "Okey: kırmızı 10" beside the indicator; empty without one
    // The running turn's clock, by the table's millisecond clock: shown while turnMarker is set.
    std::uint32_t turnStartedMs = 0;
    std::uint32_t turnDeadlineMs = 0;
};

/// "Okey: " + the colour's Turkish name + " " + the value, as shown beside the indicator (UTF-8).
std::string okeyNameText(int colour, int value);

/// What the partner rack window shows.
struct PartnerRackModel {
    bool shown = false;
    int showCount = 0;            // goes up with every show, so the window knows to come to the front
    std::string caption;          // Windows-1254
    TileSet tiles;                // the window's own set: positions 0..29 only
    int finishingTile = kNoTile;  // the record shown on the finishing spot, if any
};

/// What the table logic needs from the session around it: the connection, the sounds, the user list
/// and transcript it does not own, and the windows' attention.
class TableHost {
public:
    virtual ~TableHost() = default;
    /// SendCommand; false when the command could not go out.
    virtual bool sendCommand(const std::string& line) = 0;
    /// SendCommand followed by ReceiveReply, the answer discarded; `done` runs once it is read.
    virtual void requestAndDiscard(const std::string& line, std::function<void()> done) = 0;
    /// A game sound; the window plays it only while "Sesli" is checked.
    virtual void playSound(app::GameSound sound) = 0;
    /// The turn came to the user: bring the window to the front when the user asked for that.
    virtual void turnAlert() = 0;
    virtual void showLobby() = 0;
    virtual void focusChatInput() = 0;
    /// The UserList: remove a leaving player's entries; empty it when standing up.
    virtual void removeUserEntries(std::string_view name) = 0;
    virtual void clearUserList() = 0;
    virtual void clearLastPrivateSender() = 0;
    /// The header labels (table name and so on) hide when the user stands up.
    virtual void hideTableHeader() = 0;
    /// The board model or the tiles changed: render them.
    virtual void boardChanged() = 0;
    /// Empties the character picture beside a relative seat (1..4): its player left.
    virtual void clearSeatPicture(int /*relativeSeat*/) {}
    /// OwnUserName (Windows-1254): a player leaving under this name is the user, not another.
    virtual std::string ownName() const = 0;
    /// The character a start announces: the setting "a".
    virtual int characterNumber() const = 0;
    /// StartToken: the four bytes the login gave, kept by the session. Each start that goes out
    /// sends it one step on and keeps the new value.
    virtual std::array<std::uint8_t, 4> startToken() const = 0;
    virtual void setStartToken(const std::array<std::uint8_t, 4>& token) = 0;
};

/// What the server and the program settle for the whole run: the per-byte addends that advance
/// StartToken, the server's turn length and the extra time of each player's first turn of a hand.
struct TableTerms {
    std::array<std::uint8_t, 4> tokenAddends{};
    std::uint32_t turnMs = 90'000;
    std::uint32_t firstTurnExtraMs = 30'000;
};

class TableLogic final : public net::MessageHandler {
public:
    TableLogic(TableHost& host, app::PromptPort& prompts, chat::TranscriptPort& transcript,
               const net::Clock& clock, TableTerms terms = {});

    // The state, read-only: it changes through the operations and the received lines.
    const TableState& state() const { return state_; }
    const TileSet& tiles() const { return tiles_; }
    const BoardLabels& board() const { return board_; }
    const PartnerRackModel& partnerRack() const { return partnerRack_; }
    /// The game's hands: the last one's end and the score sheet.
    const HandLog& hands() const { return hands_; }
    /// The hover hint of a tile picture (the discard-pile lists while doubles are chosen).
    const std::string& tileHint(int index) const { return hints_[static_cast<std::size_t>(index)]; }
    bool tileHintOn(int index) const { return hintOn_[static_cast<std::size_t>(index)]; }
    /// Bumped whenever a tile is placed; the view brings tiles to the front in this order.
    std::uint64_t raisedAt(int index) const { return raisedAt_[static_cast<std::size_t>(index)]; }

    // Seats (need GameState to be a seat).
    int AbsoluteSeat(int relative) const;
    int RelativeSeat(int absolute) const;

    // Buttons
    void Button1Click();  // "Başlat"
    void Button2Click();  // "Kalk"
    void Button3Click();  // "Çifte Git"
    void Button6Click();  // "Göster"
    /// The partner rack window's "Tamam".
    void closePartnerRack();

    // Tile handling on the board (RackHandling.cpp). Points are in board coordinates.
    enum class MouseButton { Left, Right, Other };
    void Image1MouseDown(MouseButton button, Point at);
    void FollowPointer(Point at);
    void Image1MouseUp(Point at);
    void Image12MouseDown(MouseButton button);
    void Image12MouseUp(Point at);
    int DraggedTile() const { return draggedTile_; }
    bool DraggingPile() const { return draggingPile_; }
    /// Where the dragged picture (a tile, or the centre pile's top picture) is centred while it moves.
    std::optional<Point> dragPictureAt() const { return dragAt_; }
    /// A finishing tile's picture stays where it was dropped until the board is cleared.
    int finishingPicture() const { return finishingTile_; }
    Point finishingPictureAt() const { return finishingAt_; }
    bool CanPick(int position) const;
    bool CanDrop(int place) const;
    /// Where the tile being dragged now would do something: be thrown, finish the hand, show the
    /// indicator, or (from a pile) join the rack. Empty while nothing is dragged.
    struct DropTargets {
        bool ownPile = false;    // a discard
        bool centre = false;     // a finish that the finishing check accepts
        bool indicator = false;  // showing the tile equal to the indicator
        bool rack = false;       // a draw or a take into a free slot
        bool any() const { return ownPile || centre || indicator || rack; }
        bool operator==(const DropTargets&) const = default;
    };
    DropTargets dropTargets();
    /// "Seri Diz" and "Çift Diz": lays the user's rack out anew, by groups or by pairs, and tells
    /// the user when the layout finishes the hand. Nothing is sent: the order of the rack is the
    /// user's own business. False (and nothing changes) when there is nothing to arrange.
    bool ArrangeRack(rules::ArrangeKind kind);
    /// Whether the rack holds tiles to arrange now (a hand is dealt, nothing is being dragged).
    bool CanArrange() const;

    // Operations other parts of the session use
    void ShowTurn(int relativeSeat);
    void ShowScores();
    /// EndGame: the game is over; `notice` (Windows-1254) goes into the transcript.
    void EndGame(std::string_view notice);
    /// A table was just entered: nothing of the previous table (names, scores, turn, tiles,
    /// pictures) stays on the board.
    void EnterNewTable();

    // MessageHandler
    void onSeatReply(const net::SeatReply& m) override;
    void onTableFull(const net::TableFull& m) override;
    void onSeatLineRejected() override { host_.clearLastPrivateSender(); }
    void onGameStart(const net::GameStart& m) override;
    void onUserLeft(const net::UserLeft& m) override;
    void onDeal(const net::Deal& m) override;
    void onTileMove(const net::TileMove& m) override;
    void onScoreUpdate(const net::ScoreUpdate& m) override;
    void onDoublesNotice(const net::DoublesNotice& m) override;
    void onPartnerRack(const net::PartnerRack& m) override;
    /// The server's warning that the user's turn is running out sets the clock to what it says.
    void onChatLine(const net::ChatLine& m) override;

private:
    void ApplyDeal(const net::Deal& deal);
    void PlaceTile(int index, int position);
    void tileNotFound(net::WireTile tile);
    void UpdateDiscardHints();
    void clearHints();
    void ClearBoard();
    void ShowRackWindow(std::string caption, const net::Rack& rack, std::optional<int> finishingSlot);
    void takeIndicatorPoints(int shower);
    void setCentreCount(int count);
    std::array<std::string, 4> seatNamesUtf8() const;
    void centreRanOut();
    // The tile moves (TileMoves.cpp), by the move's kind: the answer to the user's draw (false
    // when the centre ran out), the user's finish, and the other players' draws, takes, throws,
    // finishes and indicator shows.
    bool userDrew(const std::optional<net::WireTile>& tile);
    void userFinished(const net::TileMove& m);
    void discardedForUser(const std::optional<net::WireTile>& tile);
    void otherDrew();
    void otherTook(int seat, const std::optional<net::WireTile>& tile);
    void otherThrew(int seat, const std::optional<net::WireTile>& tile);
    void otherFinished(int seat, const net::TileMove& m);
    void indicatorShown(int seat);
    void notice(std::string_view utf8, int style = chat::kNormalText);
    void returnDraggedTile(int from);
    int placeAt(Point at) const;
    void changed() { host_.boardChanged(); }

    TableHost& host_;
    app::PromptPort& prompts_;
    chat::TranscriptPort& transcript_;
    const net::Clock& clock_;
    const TableTerms terms_;
    std::array<bool, 4> hadFirstTurn_{};  // by relative seat, in the running hand

    TableState state_;
    TileSet tiles_;
    BoardLabels board_;
    PartnerRackModel partnerRack_;
    HandLog hands_;
    BoardGeometry geometry_;
    std::array<std::string, kTileCount> hints_;
    std::array<bool, kTileCount> hintOn_{};
    std::array<std::uint64_t, kTileCount> raisedAt_{};
    std::uint64_t raiseCounter_ = 0;

    // LastOwnShowTime and LastPartnerRackTime; empty until the first show of a seating.
    std::optional<std::uint32_t> lastOwnShow_;
    std::optional<std::uint32_t> lastPartnerRack_;

    int draggedTile_ = kNoTile;  // DraggedTile
    bool draggingPile_ = false;  // DraggingPile
    std::optional<Point> dragAt_;
    int finishingTile_ = kNoTile;
    Point finishingAt_;
};

}  // namespace zarn::table
