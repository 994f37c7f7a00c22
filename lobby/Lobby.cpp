/*
 * Runs the lobby's server requests one at a time, with busy_ as the lock between them. Each
 * request has its protocol line built first, takes the lock, goes to the channel and finishes in a
 * reply callback, which updates a cached list or passes an entered table to the view. Joining is
 * the long path: the lock stays held from the first attempt through the password prompt to the
 * second attempt's reply. Whatever ends a request, a failed send included, has to release the
 * lock, or later requests are refused.
 */
#include "lobby/Lobby.h"

#include "lobby/Friends.h"
#include "net/Cp1254.h"

namespace zarn::lobby {

namespace {
// Texts for the message and input boxes, which take UTF-8.
constexpr std::string_view kPasswordCaption = "Parola";
constexpr std::string_view kPasswordPrompt =
    "Bu masaya oturmak için parola gerekiyor. Eğer biliyorsanız parolayı yazınız.";
constexpr std::string_view kPasswordCannotTravel =
    "Parola boşluk, satır sonu ya da denetim karakteri içeremez.";
constexpr std::string_view kNotEnoughPoints = "Bu masaya girebilmek için yeterli puana sahip değilsiniz.";
constexpr std::string_view kNotAtTable = "Bu kullanıcı hiçbir masada değil!";
constexpr std::string_view kCannotEnter = "Masaya girilemiyor.";

std::string goldOnlyMessage(const std::string& webBaseAddress) {
    return "Bu masa \"Gold Üyelik\" gerektirir. " + webBaseAddress +
           " 'dan üyelik şartlarını öğrenebilirsiniz.";
}
}  // namespace

// Replies and prompt answers run callbacks that capture this, so the lobby has to be alive
// whenever one runs.
Lobby::Lobby(net::Channel& channel, app::ClientSettings& settings, app::PromptPort& prompts, LobbyView view)
    : channel_(channel), settings_(settings), prompts_(prompts), view_(std::move(view)) {}

// Reports only real changes, so releasing an already free lock does not notify the window again.
void Lobby::setBusy(bool busy) {
    if (busy_ == busy) {
        return;
    }
    busy_ = busy;
    if (view_.busyChanged) {
        view_.busyChanged(busy);
    }
}

bool Lobby::List(int kindDigit, bool onlyAllowedByPoints) {
    const net::Command line = net::tableListCommand(kindDigit, onlyAllowedByPoints);
    if (busy_ || !line) {
        return false;
    }
    // Taken before the request: if the callback ran inside request(), its release would otherwise
    // be overwritten and the lock would stay set.
    setBusy(true);
    const bool sent = channel_.request(*line, [this](net::ReplyStatus status, const std::string& text) {
        // A failed reply keeps the previous list.
        if (status == net::ReplyStatus::Ok) {
            tables_.assign(text);
            if (view_.tablesChanged) {
                view_.tablesChanged();
            }
        }
        // Released last, so an action started from inside tablesChanged is still refused.
        setBusy(false);
    });
    if (!sent) {
        setBusy(false);
    }
    return sent;
}

std::string Lobby::Filter(std::string_view text) {
    std::string normalized = tables_.filter(text);
    if (view_.tablesChanged) {
        view_.tablesChanged();
    }
    return normalized;
}

bool Lobby::JoinTable(const std::string& table) {
    // The line built here is thrown away; it only proves, before any state changes, that the table
    // name can be sent.
    if (busy_ || !net::joinTableCommand(table, "*") || !channel_.isActive()) {
        return false;
    }
    setBusy(true);
    if (view_.clearChatRepeatMemory) {
        view_.clearChatRepeatMemory();
    }
    // The star goes out where a password would; false marks this attempt as one that may still
    // lead to the prompt.
    joinAttempt(table, "*", false);
    return true;
}

void Lobby::joinAttempt(const std::string& table, const std::string& password, bool last) {
    const net::Command line = net::joinTableCommand(table, password);
    // A line that cannot be built counts as not sent. The callback holds its own copy of table
    // because it may outlive this call.
    const bool sent = line && channel_.request(*line, [this, table, last](net::ReplyStatus status,
                                                                          const std::string& text) {
        if (status != net::ReplyStatus::Ok) {
            setBusy(false);
            return;
        }
        onJoinReply(table, last, text);
    });
    if (!sent) {
        setBusy(false);
    }
}

void Lobby::onJoinReply(const std::string& table, bool last, const std::string& text) {
    const net::TableEntryReply reply = net::parseTableEntryReply(text);
    // A break leads to the release at the end; the cases that return either keep the lock for the
    // prompt or release it themselves.
    switch (reply.status) {
        case net::TableEntryReply::Status::NeedsPassword:
            if (last) {
                break;  // the typed password was wrong too: the join ends without a word
            }
            prompts_.askText(kPasswordCaption, kPasswordPrompt,
                             [this, table](std::optional<std::string> typed) {
                                 // Sent as typed, not normalized; a cancelled prompt sends the empty
                                 // password.
                                 const std::string password = typed ? text::wire(*typed) : std::string();
                                 if (!net::joinTableCommand(table, password)) {
                                     prompts_.showMessage(kPasswordCannotTravel);
                                     setBusy(false);
                                     return;
                                 }
                                 joinAttempt(table, password, true);
                             });
            return;
        case net::TableEntryReply::Status::GoldOnly:
            prompts_.showMessage(goldOnlyMessage(settings_.webBaseAddress()));
            break;
        case net::TableEntryReply::Status::NotEnoughPoints:
            prompts_.showMessage(kNotEnoughPoints);
            break;
        case net::TableEntryReply::Status::Entered:
            // Released before the hand-over, so the lobby is already idle when the session takes
            // the table; this path does not touch the lobby afterwards.
            setBusy(false);
            view_.enterTable(reply, table);
            return;
        case net::TableEntryReply::Status::Empty:
            break;
    }
    setBusy(false);
}

TableFormCheck Lobby::CreateTable(TableForm& form) {
    if (busy_) {
        // The default result has neither message nor command, so passed() is false, and the form
        // stays untouched.
        return TableFormCheck{};
    }
    TableFormCheck check = checkTableForm(form);
    if (!check.passed()) {
        if (!check.message.empty()) {
            prompts_.showMessage(check.message);
        }
        return check;
    }
    if (view_.clearChatRepeatMemory) {
        view_.clearChatRepeatMemory();
    }
    setBusy(true);
    // The form belongs to the caller, so the callback copies the name, which checkTableForm has
    // normalized by now.
    const bool sent = channel_.request(
        check.command, [this, table = form.name](net::ReplyStatus status, const std::string& text) {
            setBusy(false);
            if (status != net::ReplyStatus::Ok) {
                return;
            }
            const net::TableEntryReply reply = net::parseTableEntryReply(text);
            switch (reply.status) {
                case net::TableEntryReply::Status::Entered:
                    view_.enterTable(reply, table);
                    return;
                case net::TableEntryReply::Status::Empty:
                    return;
                // A password, gold or points answer gets the one general text here; creating has
                // no second attempt.
                default:
                    prompts_.showMessage(kCannotEnter);
                    return;
            }
        });
    if (!sent) {
        setBusy(false);
    }
    return check;
}

bool Lobby::ListFriends(bool onlyAtTables) {
    const net::Command line = net::friendListCommand(onlyAtTables);
    if (busy_ || !line) {
        return false;
    }
    setBusy(true);
    const bool sent = channel_.request(*line, [this](net::ReplyStatus status, const std::string& text) {
        if (status == net::ReplyStatus::Ok) {
            friendLines_ = net::splitList(text);
            if (view_.friendsChanged) {
                view_.friendsChanged();
            }
        }
        setBusy(false);
    });
    if (!sent) {
        setBusy(false);
    }
    return sent;
}

void Lobby::GoToFriendTable(std::string_view friendLine) {
    const FriendLineParts parts = friendLineParts(friendLine);
    if (parts.table.empty()) {
        prompts_.showMessage(kNotAtTable);
        return;
    }
    // A refusal by JoinTable, for instance while busy, is dropped without a message.
    JoinTable(parts.table);
}

}  // namespace zarn::lobby
