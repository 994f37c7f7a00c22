#pragma once
// Passes every dispatched message on to several handlers in turn, so each part of the session
// (the game, the chat, the friends, the votes) handles only the messages it cares about.

#include <vector>

#include "net/Dispatcher.h"

namespace zarn::net {

class HandlerFanout final : public MessageHandler {
public:
    /// Handlers are called in the order they were added; none is owned.
    void add(MessageHandler& handler) { handlers_.push_back(&handler); }

    std::string_view ownUserName() const override {
        for (const MessageHandler* h : handlers_) {
            if (const std::string_view name = h->ownUserName(); !name.empty()) {
                return name;
            }
        }
        return {};
    }

#define ZARN_FANOUT(hook, Message)             \
    void hook(const Message& m) override {     \
        for (MessageHandler * h : handlers_) { \
            h->hook(m);                        \
        }                                      \
    }
    ZARN_FANOUT(onScoreUpdate, ScoreUpdate)
    ZARN_FANOUT(onChatLine, ChatLine)
    ZARN_FANOUT(onPartnerRack, PartnerRack)
    ZARN_FANOUT(onConnectionEnded, ConnectionEnded)
    ZARN_FANOUT(onUserJoined, UserJoined)
    ZARN_FANOUT(onCharacterShown, CharacterShown)
    ZARN_FANOUT(onFriendRequest, FriendRequest)
    ZARN_FANOUT(onVoteNotice, VoteNotice)
    ZARN_FANOUT(onDeal, Deal)
    ZARN_FANOUT(onDoublesNotice, DoublesNotice)
    ZARN_FANOUT(onGameStart, GameStart)
    ZARN_FANOUT(onTileMove, TileMove)
    ZARN_FANOUT(onSeatReply, SeatReply)
    ZARN_FANOUT(onTableFull, TableFull)
    ZARN_FANOUT(onUserLeft, UserLeft)
    ZARN_FANOUT(onUserUpdated, UserUpdated)
#undef ZARN_FANOUT

    void onRejectedLine(std::string_view line, std::string_view reason) override {
        for (MessageHandler* h : handlers_) {
            h->onRejectedLine(line, reason);
        }
    }
    void onSeatLineRejected() override {
        for (MessageHandler* h : handlers_) {
            h->onSeatLineRejected();
        }
    }
    void focusChatInput() override {
        for (MessageHandler* h : handlers_) {
            h->focusChatInput();
        }
    }

private:
    std::vector<MessageHandler*> handlers_;
};

}  // namespace zarn::net
