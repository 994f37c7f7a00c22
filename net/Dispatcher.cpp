/*
 * Parses one line with parseServerLine and calls the handler hook that matches the type of the
 * resulting message. The choice is made by type at compile time, so the order of the branches does
 * not matter. The focus rule then runs on the line's own first letter, after the hook has
 * finished. The only state is the reference to the handler, which must outlive the dispatcher.
 */
#include "net/Dispatcher.h"

#include <type_traits>

namespace zarn::net {

namespace {

// The letters after which the chat input takes the focus, whatever became of the line.
bool movesFocus(char letter) {
    switch (letter) {
        case 'e':
        case 'f':
        case 'u':
        case 't':
        case 'k':
        case 'o':
            return true;
        default:
            return false;
    }
}

// A UserLeft about the user himself, or with "0", "1" or no name, is no other player leaving.
bool isIgnoredLeaver(std::string_view name, std::string_view ownName) {
    // "c 0" and "c 1" are answers written by serverline::refusal and serverline::stoodUp, but
    // parseUserLeft reads their digit as a name.
    return name.empty() || name == "0" || name == "1" || name == ownName;
}

}  // namespace

DispatchResult Dispatcher::dispatchLine(std::string_view line) {
    DispatchResult result = DispatchResult::Continue;
    ServerMessage message = parseServerLine(line);

    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Ignored> || std::is_same_v<T, PacingOnly>) {
                // The pacing release has already happened in the connection.
            } else if constexpr (std::is_same_v<T, Rejected>) {
                handler_.onRejectedLine(line, m.reason);
                // front() has a character to read here, because parseServerLine returns Ignored
                // for an empty line and never Rejected. The general hook runs before the seat
                // hook.
                if (line.front() == 'o') {
                    handler_.onSeatLineRejected();
                }
            } else if constexpr (std::is_same_v<T, ScoreUpdate>) {
                handler_.onScoreUpdate(m);
            } else if constexpr (std::is_same_v<T, ChatLine>) {
                handler_.onChatLine(m);
            } else if constexpr (std::is_same_v<T, PartnerRack>) {
                handler_.onPartnerRack(m);
            } else if constexpr (std::is_same_v<T, ConnectionEnded>) {
                handler_.onConnectionEnded(m);
                // The visitor returns nothing, so the outcome leaves through the captured
                // variable, after the handler has seen the message.
                result = DispatchResult::ConnectionEnded;
            } else if constexpr (std::is_same_v<T, UserJoined>) {
                handler_.onUserJoined(m);
            } else if constexpr (std::is_same_v<T, CharacterShown>) {
                handler_.onCharacterShown(m);
            } else if constexpr (std::is_same_v<T, FriendRequest>) {
                handler_.onFriendRequest(m);
            } else if constexpr (std::is_same_v<T, VoteNotice>) {
                handler_.onVoteNotice(m);
            } else if constexpr (std::is_same_v<T, Deal>) {
                handler_.onDeal(m);
            } else if constexpr (std::is_same_v<T, DoublesNotice>) {
                handler_.onDoublesNotice(m);
            } else if constexpr (std::is_same_v<T, GameStart>) {
                handler_.onGameStart(m);
            } else if constexpr (std::is_same_v<T, TileMove>) {
                handler_.onTileMove(m);
            } else if constexpr (std::is_same_v<T, SeatReply>) {
                handler_.onSeatReply(m);
            } else if constexpr (std::is_same_v<T, TableFull>) {
                handler_.onTableFull(m);
            } else if constexpr (std::is_same_v<T, UserLeft>) {
                // The own name is asked for on each such line, so a handler may change it between
                // lines.
                if (!isIgnoredLeaver(m.name, handler_.ownUserName())) {
                    handler_.onUserLeft(m);
                }
            } else if constexpr (std::is_same_v<T, UserUpdated>) {
                handler_.onUserUpdated(m);
            } else {
                // The condition depends on T, so it fails only when a message type without a
                // branch reaches it. Adding a type to ServerMessage therefore stops the build
                // until it is routed here.
                static_assert(sizeof(T) == 0, "every server message needs its hook");
            }
        },
        message);

    // Tests the raw letter and not the message type: a bare "e" is PacingOnly and calls no hook
    // above, yet still moves the focus.
    if (!line.empty() && movesFocus(line[0])) {
        handler_.focusChatInput();
    }
    return result;
}

}  // namespace zarn::net
