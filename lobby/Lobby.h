#pragma once
// The lobby's requests without its window: listing tables and friends, joining a table (JoinTable,
// with its password attempt), creating one, and following a friend to a table.
//
// Each request is sent paced and its reply goes to the callback that asked for it. One lobby
// request runs at a time: an action started while another waits for its reply (or for the
// password prompt between two join attempts) is refused, so no reply can reach the wrong request.
// The window disables its list buttons while `busy()`.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "lobby/TableForm.h"
#include "lobby/TableList.h"
#include "net/Channel.h"
#include "net/Protocol.h"

namespace zarn::lobby {

/// What the lobby needs from the session around it.
struct LobbyView {
    std::function<void(bool busy)> busyChanged;
    std::function<void()> tablesChanged;
    std::function<void()> friendsChanged;
    /// ChatRepeatMemory of the table window's chat input is cleared before joining or creating.
    std::function<void()> clearChatRepeatMemory;
    /// EnterTable: the session takes over the table just entered; the lobby window closes.
    std::function<void(const net::TableEntryReply& reply, const std::string& table)> enterTable;
};

class Lobby {
public:
    Lobby(net::Channel& channel, app::ClientSettings& settings, app::PromptPort& prompts, LobbyView view);

    bool busy() const { return busy_; }

    /// "Listele" of the table list: `kindDigit` 1..5, `onlyAllowedByPoints` the points filter.
    /// False when refused (busy, or no connection).
    bool List(int kindDigit, bool onlyAllowedByPoints);
    /// "Süz:": narrows the table list; returns the normalized filter text for the box.
    std::string Filter(std::string_view text);
    const TableList& tables() const { return tables_; }

    /// JoinTable: "g table * 0000 0"; when the table wants a password, asks for it and tries
    /// once more with the typed text. False when nothing was sent.
    bool JoinTable(const std::string& table);

    /// "Masayı Oluştur Ve Otur": the form's checks, then the creation line. The form's text boxes
    /// hold their normalized texts afterwards. The result says what the window shows.
    TableFormCheck CreateTable(TableForm& form);

    /// "Listele" of the friend list: "h 1" for all friends, "h 2" for those at a table.
    bool ListFriends(bool onlyAtTables);
    /// The FriendLines of the last friend listing, in the order received.
    const std::vector<std::string>& friendLines() const { return friendLines_; }
    /// "Masasına Otur": the friend's table through JoinTable, or a message when there is none.
    void GoToFriendTable(std::string_view friendLine);

private:
    void setBusy(bool busy);
    void joinAttempt(const std::string& table, const std::string& password, bool last);
    void onJoinReply(const std::string& table, bool last, const std::string& text);

    net::Channel& channel_;
    app::ClientSettings& settings_;
    app::PromptPort& prompts_;
    LobbyView view_;

    bool busy_ = false;
    TableList tables_;
    std::vector<std::string> friendLines_;
};

}  // namespace zarn::lobby
