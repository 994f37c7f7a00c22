#include "server/Social.h"

#include "server/Replies.h"
#include "server/TableSession.h"

namespace zarn::server {

namespace {

// Chat text travels as it came, except bytes that would break a line or the transcript.
std::string cleanChat(std::string_view text) {
    std::string clean(text);
    for (char& c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return clean;
}

}  // namespace

std::vector<std::string> Social::takeRequests(const std::string& name) {
    std::vector<std::string> askers;
    if (const auto it = friendRequests_.find(name); it != friendRequests_.end()) {
        askers.assign(it->second.begin(), it->second.end());
        friendRequests_.erase(it);
    }
    return askers;
}

void Social::listFriends(PersonPlayer& person, const cmd::ListFriends& list) {
    std::string reply;
    for (const std::string& name : context_.accounts.friendsOf(person.name)) {
        std::string table;
        if (const std::optional<ConnId> online = roster_.online(name)) {
            if (const SeatPlayer* f = roster_.find(*online); f != nullptr && f->table != nullptr) {
                table = f->table->name();
            }
        } else if (const RemoteUser* remote = context_.cluster->remoteUser(name)) {
            table = remote->table;
        }
        if (list.onlyAtTables && table.empty()) {
            continue;
        }
        if (!reply.empty()) {
            reply += ' ';
        }
        reply += name + '[' + table + ']';
    }
    person.answer(reply);
}

void Social::befriend(PersonPlayer& person, const cmd::Friend& f) {
    AccountStore& accounts = context_.accounts;
    const std::string answer = line::friendAnswer(f.name);
    switch (f.op) {
        case '+': {
            const std::optional<ConnId> target = roster_.online(f.name);
            const RemoteUser* remote = target ? nullptr : context_.cluster->remoteUser(f.name);
            // A request goes only to someone online, who is not yet a friend; the asker hears the
            // same answer either way. Someone online on another node is asked there.
            if (f.name != person.name && (target || remote) && !accounts.areFriends(person.name, f.name)) {
                if (remote != nullptr) {
                    context_.cluster->askFriend(remote->node, f.name, person.name);
                } else if (addRequest(f.name, person.name)) {
                    connections_.push(*target, line::friendRequest(person.name));
                }
            }
            person.deliver(answer);
            break;
        }
        case 'y': {
            const auto it = friendRequests_.find(person.name);
            if (it != friendRequests_.end() && it->second.erase(f.name) != 0 && accounts.find(f.name)) {
                accounts.addFriendship(person.name, f.name);
            }
            person.deliver(answer);
            break;
        }
        case 'n': {
            const auto it = friendRequests_.find(person.name);
            if (it != friendRequests_.end()) {
                it->second.erase(f.name);
            }
            person.deliver(answer);
            break;
        }
        default:  // '-'
            accounts.removeFriendship(person.name, f.name);
            person.deliver(answer);
            break;
    }
}

void Social::chat(Connection& c, const cmd::Chat& chat) {
    PersonPlayer& sender = c.player;
    if (!connections_.allowChat(c)) {
        sender.deliver("s");  // over the chat limit: dropped, the client is released
        return;
    }
    const std::string text = cleanChat(chat.text);
    const std::string out = line::chat(sender.name, text);
    // "name: message" naming a user is private: it goes to the sender and that user only, at this
    // table or wherever the user is online; to a user who is not online it goes nowhere, and the
    // sender alone is told so. It never reaches the table as public chat.
    const std::size_t colon = text.find(": ");
    if (colon != std::string::npos && colon > 0 && isValidName(std::string_view(text).substr(0, colon))) {
        const std::string recipient = text.substr(0, colon);
        SeatPlayer* to = nullptr;
        if (sender.table != nullptr) {
            for (ConnId id : sender.table->users()) {
                SeatPlayer* user = roster_.find(id);
                if (user != nullptr && !user->isAway() && user->name == recipient) {
                    to = user;
                }
            }
        }
        if (const std::optional<ConnId> online = roster_.online(recipient); to == nullptr && online) {
            to = roster_.find(*online);
        }
        if (to != nullptr) {
            sender.deliver(out);
            if (to != &sender) {
                to->deliver(out);
            }
            return;
        }
        if (const RemoteUser* remote = context_.cluster->remoteUser(recipient)) {
            sender.deliver(out);
            context_.cluster->deliver(remote->node, recipient, out);
            return;
        }
        if (recipient.compare(0, kBotPrefix.size(), kBotPrefix) == 0 || context_.accounts.find(recipient)) {
            sender.deliver(systemNotice(recipient + " şu anda bağlı değil; özel mesajınız iletilmedi."));
            return;
        }
    }
    if (sender.table == nullptr) {
        sender.deliver(out);
        return;
    }
    sender.table->toUsers(out);
}

void Social::character(SeatPlayer& player, const cmd::Character& character) {
    if (character.number < 0 || character.number >= kCharacterCount) {
        refuse(player, 'v');
        return;
    }
    player.character = character.number;
    const std::string out = line::characterShown(player.name, character.number);
    if (player.table == nullptr) {
        player.deliver(out);
    } else {
        player.table->toUsers(out);
    }
}

}  // namespace zarn::server
