#pragma once
// DispatchLine: routes one received line to the handler of its message.
//
// Exactly one handler runs per line. The pacing release happens before this, in the connection.
// After an "e", "f", "u", "t", "k" or "o" line, whether or not its guard let it through, the chat
// input gets the focus (MessageHandler::focusChatInput); no other line moves the focus.

#include <string_view>

#include "net/Protocol.h"

namespace zarn::net {

/// What the client does with each message. Every hook defaults to doing nothing, so a
/// handler overrides only what it acts on.
class MessageHandler {
public:
    virtual ~MessageHandler() = default;

    /// The user's own name (the normalized login name); a UserLeft naming it is dropped.
    virtual std::string_view ownUserName() const { return {}; }

    virtual void onScoreUpdate(const ScoreUpdate&) {}
    virtual void onChatLine(const ChatLine&) {}
    virtual void onPartnerRack(const PartnerRack&) {}
    virtual void onConnectionEnded(const ConnectionEnded&) {}
    virtual void onUserJoined(const UserJoined&) {}
    virtual void onCharacterShown(const CharacterShown&) {}
    virtual void onFriendRequest(const FriendRequest&) {}
    virtual void onVoteNotice(const VoteNotice&) {}
    virtual void onDeal(const Deal&) {}
    virtual void onDoublesNotice(const DoublesNotice&) {}
    virtual void onGameStart(const GameStart&) {}
    virtual void onTileMove(const TileMove&) {}
    virtual void onSeatReply(const SeatReply&) {}
    virtual void onTableFull(const TableFull&) {}
    virtual void onUserLeft(const UserLeft&) {}
    virtual void onUserUpdated(const UserUpdated&) {}

    /// A line of a known message without the fields it needs; nothing of it was applied.
    virtual void onRejectedLine(std::string_view /*line*/, std::string_view /*reason*/) {}
    /// A seat line ("o") too malformed to apply. Whatever its content, any seat answer ends the
    /// private-message memory, so this one does too.
    virtual void onSeatLineRejected() {}

    /// Give the chat input box the keyboard focus (skipped by the window when it cannot take it).
    virtual void focusChatInput() {}
};

enum class DispatchResult {
    Continue,         // go on with the next line of the received block
    ConnectionEnded,  // a "z 1".."z 3" line: drop the rest of the block
};

class Dispatcher {
public:
    explicit Dispatcher(MessageHandler& handler) : handler_(handler) {}

    /// DispatchLine: parse the line and run its one handler, then the focus rule.
    DispatchResult dispatchLine(std::string_view line);

private:
    MessageHandler& handler_;
};

}  // namespace zarn::net
