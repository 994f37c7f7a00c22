/*
 * Carries out the friend operations: opening a profile page, adding or removing a friend, and
 * answering a request. Those that send something follow one path: build the command line first,
 * ask the user, and send from the callback once the answer is known. A name that cannot be put in
 * a line therefore stops the operation before any question appears. Names stay Windows-1254 in
 * commands and are converted only for display.
 */
#include "lobby/Friends.h"

#include "net/WebLinks.h"
#include "net/Cp1254.h"
#include "net/Protocol.h"

namespace zarn::lobby {

namespace {
// Texts for the message and question boxes, which take UTF-8.
constexpr std::string_view kConfirmCaption = "Onaylayınız";
constexpr std::string_view kAddingSelf = "Kendinizi arkadaş listenize ekleyemezsiniz.";

std::string quoted(std::string_view wireName) {
    return "\"" + text::utf8(wireName) + "\"";
}
}  // namespace

FriendLineParts friendLineParts(std::string_view line) {
    const std::size_t open = line.find('[');
    if (open == std::string_view::npos) {
        return FriendLineParts{std::string(line), {}};
    }
    // Cannot wrap round: the line holds at least the "[" found above.
    const std::size_t tableEnd = line.size() - 1;
    // "ali[masa]" gives the table "masa". In "ali[" the bracket is itself the last character, so
    // the table is empty and the length is not computed.
    std::string table =
        tableEnd > open ? std::string(line.substr(open + 1, tableEnd - open - 1)) : std::string();
    return FriendLineParts{std::string(line.substr(0, open)), std::move(table)};
}

std::string profileAddress(std::string_view webBaseAddress, std::string_view name) {
    // The base address is joined as it is, so it should not end in a slash. The name is encoded
    // from the bytes given, without conversion to UTF-8.
    return std::string(webBaseAddress) + "/bilgi.php?b=" + net::percentEncodeQueryValue(name);
}

Friends::Friends(net::Channel& channel, app::ClientSettings& settings, app::PromptPort& prompts,
                 app::BrowserPort& browser, std::function<std::string()> ownUserName)
    : channel_(channel),
      settings_(settings),
      prompts_(prompts),
      browser_(browser),
      ownUserName_(std::move(ownUserName)) {}

void Friends::ShowProfile(const std::string& name) {
    browser_.openUrl(profileAddress(settings_.webBaseAddress(), name));
}

void Friends::AddFriend(const std::string& name) {
    // An empty std::function would throw when called, hence the first test. The names are compared
    // byte by byte, so case matters.
    if (ownUserName_ && name == ownUserName_()) {
        prompts_.showMessage(kAddingSelf);
        return;
    }
    net::Command line = net::friendCommand('+', name);
    if (!line) {
        return;  // no name that could travel: nothing to ask about
    }
    prompts_.askYesNo(
        kConfirmCaption,
        quoted(name) + " isimli oyuncuyu arkadaş listenize eklemek istediğinizden emin misiniz?",
        [this, name, line = std::move(*line)](bool yes) {
            // The message that the other player has to approve appears only if sendCommand reports
            // success.
            if (yes && channel_.sendCommand(line)) {
                prompts_.showMessage(quoted(name) + " onayladığı takdirde arkadaş listenize eklenecek.");
            }
        });
}

void Friends::RemoveFriend(const std::string& name) {
    net::Command line = net::friendCommand('-', name);
    if (!line) {
        return;
    }
    prompts_.askYesNo(
        kConfirmCaption,
        quoted(name) + " isimli oyuncuyu arkadaş listenizden silmek istediğinizden emin misiniz?",
        [this, line = std::move(*line)](bool yes) {
            // No leaves the friend in place and sends nothing.
            if (yes) {
                channel_.sendCommand(line);
            }
        });
}

void Friends::onFriendRequest(const net::FriendRequest& m) {
    // Both answers are built before asking, so whichever the user picks can be sent.
    net::Command accept = net::friendCommand('y', m.name);
    net::Command refuse = net::friendCommand('n', m.name);
    if (!accept || !refuse) {
        return;  // a name that no answer line could carry (a blank in it): the request is ignored
    }
    prompts_.askYesNo(kConfirmCaption,
                      quoted(m.name) + " sizi arkadaş listesine eklemek istiyor. Kabul ediyor musunuz?",
                      [this, accept = std::move(*accept), refuse = std::move(*refuse)](bool yes) {
                          // Unlike the other two questions, a no is sent as well. Each question
                          // carries its own pair of lines, so several requests can be answered in
                          // any order.
                          channel_.sendCommand(yes ? accept : refuse);
                      });
}

}  // namespace zarn::lobby
