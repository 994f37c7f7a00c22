#pragma once
// The friend operations that need no list of their own: a player's profile page, asking to add a
// player as a friend, removing a friend, and the answer to another user's friend request (an
// inbound "f" line). The lobby's friend list and "Masasına Otur" are in lobby/Lobby.h.
//
// Names are Windows-1254 bytes; the questions and messages are shown in UTF-8.

#include <functional>
#include <string>
#include <string_view>

#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "net/Channel.h"
#include "net/Dispatcher.h"

namespace zarn::lobby {

/// A FriendLine, name[table]: the name is the text before the first "[", the table the text after
/// it up to, not including, the line's last character. A line without "[" is a name alone.
struct FriendLineParts {
    std::string name;
    std::string table;
    bool operator==(const FriendLineParts&) const = default;
};
FriendLineParts friendLineParts(std::string_view line);

/// The profile page of `name`: WebBaseAddress + "/bilgi.php?b=" + the name, percent-encoded.
std::string profileAddress(std::string_view webBaseAddress, std::string_view name);

class Friends final : public net::MessageHandler {
public:
    /// `ownUserName` gives OwnUserName (Windows-1254) when asked.
    Friends(net::Channel& channel, app::ClientSettings& settings, app::PromptPort& prompts,
            app::BrowserPort& browser, std::function<std::string()> ownUserName);

    /// "Profilini Göster" (table window's user list, or the lobby's friend list): opens the page.
    void ShowProfile(const std::string& name);
    /// "Arkadaş Listeme Ekle" (table window's user list): asks, then sends "f + name".
    void AddFriend(const std::string& name);
    /// "Arkadaş Listemden Sil" (lobby's friend list): asks, then sends "f - name".
    void RemoveFriend(const std::string& name);

    /// FriendRequest: asks whether to accept, then sends "f y name" or "f n name".
    void onFriendRequest(const net::FriendRequest& m) override;

private:
    net::Channel& channel_;
    app::ClientSettings& settings_;
    app::PromptPort& prompts_;
    app::BrowserPort& browser_;
    std::function<std::string()> ownUserName_;
};

}  // namespace zarn::lobby
