/*
 * Joins the connection, login, lobby, table, chat and votes, and reaches the windows only through
 * interfaces. Received lines go from the channel through the dispatcher to the handlers added in
 * the constructor; the resulting changes go out as SessionObserver hooks, sent by notify(). The
 * parts reach back into the session through host interfaces and lambdas that the constructor hands
 * them. Timers are asked for through a port, and whoever runs them must call checkConnectTimeout()
 * and checkQuietTail() when they fire. Views, the input box and observers may come and go while
 * the session runs.
 */
#include "app/Session.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "app/Messages.h"

namespace zarn::app {

// The transcript writes into whichever view is bound; before one is bound, into nothing.
class Session::TranscriptView final : public chat::TranscriptWriter {
public:
    // Null while no view is bound; text arriving then is dropped, not kept for the next view. The
    // transcript is given this object once, at construction, so views can change without
    // rebuilding it.
    chat::TranscriptWriter* target = nullptr;

    void addText(std::string_view text, int style, bool newParagraph) override {
        if (target != nullptr) {
            target->addText(text, style, newParagraph);
        }
    }
    void addPicture(int picture) override {
        if (target != nullptr) {
            target->addPicture(picture);
        }
    }
    void addBreak() override {
        if (target != nullptr) {
            target->addBreak();
        }
    }
    void formatTail() override {
        if (target != nullptr) {
            target->formatTail();
        }
    }
    void clear() override {
        if (target != nullptr) {
            target->clear();
        }
    }
};

// The chat input as SendChatText sees it: the bound box, and this session's connection.
class Session::InputHost final : public chat::ChatInputHost {
public:
    explicit InputHost(Session& session) : session_(session) {}
    // Null while no box is bound: the input then reads as empty, the warning as off, and writes
    // and focus requests do nothing. sendCommand() works without a box.
    chat::ChatInputBox* box = nullptr;

    std::string inputText() const override { return box != nullptr ? box->inputText() : std::string(); }
    void setInputText(std::string_view text) override {
        if (box != nullptr) {
            box->setInputText(text);
        }
    }
    bool privateReplyWarningOn() const override { return box != nullptr && box->privateReplyWarningOn(); }
    bool sendCommand(const std::string& line) override { return session_.sendCommand(line); }
    void focusInput() override {
        if (box != nullptr) {
            box->focusInput();
        }
    }

private:
    Session& session_;
};

namespace {

// The points field as a number, blanks around it allowed; 0 when it is not one.
int pointsNumber(std::string_view text) {
    // Blanks are removed by hand because std::from_chars does not skip them.
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars rejects a leading plus, so it is dropped, but not before a minus: " +150 " gives
    // 150, while "+-5" keeps its plus, fails to parse and gives 0.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole rest must be one number that fits an int: "12a", an empty text and an overflow
    // give 0, whereas "-5" gives -5.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

// The dispatcher is given handlers_ while it is still empty; the end of the constructor fills it.
// Keep the order of the steps: the channel, the transcript and the input's host are dereferenced
// to build the parts after them, so they must exist by then.
Session::Session(SessionPorts ports) : ports_(std::move(ports)), dispatcher_(handlers_) {
    net::ChannelObserver& connectionEvents = *this;
    channel_ = std::make_unique<net::Channel>(ports_.transport, dispatcher_, ports_.clock, connectionEvents);

    transcriptView_ = std::make_unique<TranscriptView>();
    // The user's name is passed as a function because loggedIn sets it only later, and another
    // login may change it.
    transcript_ = std::make_unique<chat::ChatTranscript>(
        *transcriptView_, [this] { return ownUserName_; },
        [this] { return ports_.timeOfDay ? ports_.timeOfDay() : std::string(); });
    inputHost_ = std::make_unique<InputHost>(*this);
    input_ = std::make_unique<chat::ChatInput>(*inputHost_, ports_.prompts, *transcript_);

    table::TableHost& tableHost = *this;
    table::TableTerms terms;
    terms.tokenAddends = ports_.settings.tokenAddends();
    // The settings are in seconds, the table's terms in milliseconds: 90 becomes 90,000. The
    // getter allows at most 3600, which gives 3,600,000 and fits easily in 32 bits. Both times are
    // read once, when the session is built.
    terms.turnMs = static_cast<std::uint32_t>(ports_.settings.turnSeconds()) * 1000;
    terms.firstTurnExtraMs = static_cast<std::uint32_t>(ports_.settings.firstTurnExtraSeconds()) * 1000;
    table_ =
        std::make_unique<table::TableLogic>(tableHost, ports_.prompts, *transcript_, ports_.clock, terms);

    lobby::LoginView loginView;
    loginView.setControlsEnabled = [this](bool enabled) {
        if (enabled) {
            // Set directly, not through setLoginStatus(): observers get no loginStatusChanged, but
            // find Idle in place when loginControlsEnabled(true) reaches them.
            loginStatus_ = LoginStatus::Idle;  // the attempt is over, whichever way it ended
        }
        notify([enabled](SessionObserver& o) { o.loginControlsEnabled(enabled); });
    };
    loginView.rememberTicked = [this] { return rememberLogin_; };
    loginView.openConnection = [this](const std::string& host, std::uint16_t port) {
        // Comes before open(), so that an attempt that ends at once can still put the status back
        // to Idle; set afterwards, Connecting would overwrite that.
        setLoginStatus(LoginStatus::Connecting);
        open(host, port);
    };
    loginView.loggedIn = [this](const std::string& name) {
        // The name is stored before the hook, so observers can already use it.
        ownUserName_ = name;
        notify([](SessionObserver& o) { o.loggedIn(); });
    };
    login_ = std::make_unique<lobby::LoginFlow>(*channel_, ports_.settings, ports_.secrets, ports_.prompts,
                                                std::move(loginView), startToken_);

    lobby::LobbyView lobbyView;
    lobbyView.busyChanged = [this](bool) { notify([](SessionObserver& o) { o.lobbyBusyChanged(); }); };
    lobbyView.tablesChanged = [this] { notify([](SessionObserver& o) { o.tablesChanged(); }); };
    lobbyView.friendsChanged = [this] { notify([](SessionObserver& o) { o.friendsChanged(); }); };
    lobbyView.clearChatRepeatMemory = [this] { input_->clearRepeatMemory(); };
    lobbyView.enterTable = [this](const net::TableEntryReply& reply, const std::string& name) {
        EnterTable(reply, name);
    };
    lobby_ = std::make_unique<lobby::Lobby>(*channel_, ports_.settings, ports_.prompts, std::move(lobbyView));
    friends_ = std::make_unique<lobby::Friends>(*channel_, ports_.settings, ports_.prompts, ports_.browser,
                                                [this] { return ownUserName_; });

    chat::SeatPictureHost& seatHost = *this;
    seatPictures_ = std::make_unique<chat::SeatPictures>(seatHost, ports_.settings);
    // The vote handler acts on the session in two ways only: it sends a line, or it ends the game
    // through EndGame(), which passes the notice to the table logic.
    votes_ = std::make_unique<chat::VoteHandler>(
        ports_.prompts, *transcript_, [this](const std::string& line) { return sendCommand(line); },
        [this](std::string_view notice) { EndGame(notice); });

    // Every received line passes these handlers in this order: the connection's end and the chat
    // first, then the game, the friend requests, the seat pictures and the votes.
    net::MessageHandler& own = *this;
    handlers_.add(own);
    handlers_.add(*table_);
    handlers_.add(*friends_);
    handlers_.add(*seatPictures_);
    handlers_.add(*votes_);
    // Last, so that the watchers see a line after the session's own parts have acted on it.
    handlers_.add(watchers_);
}

Session::~Session() {
    // Done before any member is destroyed, because the channel was given this session as its
    // observer and works with the dispatcher.
    channel_->shutDown();
}

void Session::addObserver(SessionObserver& observer) {
    // Only the address is kept, so an observer must be removed before it is destroyed.
    observers_.push_back(&observer);
}

void Session::removeObserver(SessionObserver& observer) {
    std::erase(observers_, &observer);
}

void Session::notify(const std::function<void(SessionObserver&)>& hook) {
    // An observer may remove itself (or another) while being told: walk a copy.
    const std::vector<SessionObserver*> observers = observers_;
    for (SessionObserver* o : observers) {
        // Being in the copy is not enough: an observer removed by an earlier hook may already be
        // gone. With A, B and C registered, if A removes B while being told, only A and C are
        // called. One added meanwhile is first told of the next event.
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) {
            hook(*o);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The connection
// ---------------------------------------------------------------------------------------------

void Session::open(const std::string& host, std::uint16_t port) {
    wasOpen_ = false;
    channel_->open(host, port);
    // If the channel settled the attempt during open(), the next checkConnectTimeout() finds a
    // state other than Connecting and turns the watch off again.
    ports_.timers.watchConnection(true);
}

bool Session::sendCommand(const std::string& line) {
    return channel_->sendCommand(line);
}

void Session::shutDown() {
    channel_->shutDown();
}

void Session::checkConnectTimeout() {
    channel_->checkConnectTimeout();
    // Catches every outcome, also those whose callback leaves the watch running, such as a lost
    // connection.
    if (channel_->state() != net::Channel::State::Connecting) {
        ports_.timers.watchConnection(false);
    }
}

void Session::checkQuietTail() {
    channel_->checkQuietTail();
}

// Sends a request whose reply text does not matter, only that it came. On an Ok reply, done runs
// from the channel's callback; when nothing could be sent, it runs before this method returns, so
// callers must be ready for both. A reply with another status does not run it.
void Session::requestAndDiscard(const std::string& line, std::function<void()> done) {
    const bool sent = channel_->request(line, [done](net::ReplyStatus status, const std::string&) {
        if (status == net::ReplyStatus::Ok) {
            done();
        }
    });
    if (!sent) {
        done();  // no connection to answer: leaving the table still happens on this side
    }
}

void Session::channelConnected() {
    ports_.timers.watchConnection(false);
    wasOpen_ = true;
    // Must come before login_->connected(): that call may end the attempt and set the status to
    // Idle, which a later LoggingIn would overwrite. A connection without a running attempt leaves
    // the status alone.
    if (login_->attemptRunning()) {
        setLoginStatus(LoginStatus::LoggingIn);
    }
    login_->connected();
}

void Session::channelConnectTimedOut() {
    ports_.timers.watchConnection(false);
    login_->connectTimedOut();
}

void Session::channelError() {
    ports_.timers.watchConnection(false);
    // The old value is taken and the flag cleared in one step, so a second error does not count as
    // the loss of an open connection. With the login window hidden and no connection open before,
    // the error is not shown.
    const bool wasOpen = std::exchange(wasOpen_, false);
    // While the login window is up the login reports the error; later it ends the session.
    if (loginShown_) {
        login_->connectionError();
    } else if (wasOpen) {
        connectionDropped(messages::kConnectionError);
    }
}

void Session::channelLost() {
    wasOpen_ = false;
    connectionDropped(messages::kConnectionLost);
}

void Session::channelProtocolError(std::string_view what) {
    wasOpen_ = false;
    connectionDropped(what);
}

void Session::channelQuietCheckDue(std::uint32_t inMs) {
    // The channel decides by its clock whether the pause was long enough; it asks again if not.
    ports_.timers.checkQuietTailIn(inMs);
}

void Session::onConnectionEnded(const net::ConnectionEnded& m) {
    notify([](SessionObserver& o) { o.loginControlsEnabled(true); });
    // showMessage() does not wait for the user, so the connection is closed first and does not
    // stay open behind the box.
    channel_->close();
    connectionDropped(messages::connectionEnded(m.kind));
}

void Session::connectionDropped(std::string_view messageUtf8) {
    notify([](SessionObserver& o) { o.connectionDropped(); });
    // The login window comes back after the message is read, outside the line's handling.
    ports_.prompts.showMessage(messageUtf8, [this] {
        // Tested when the box is dismissed, not when it is raised: by then the login window may be
        // up already, or the session may be shutting down, and asking for a login would be wrong.
        if (!loginShown_ && !channel_->shuttingDown()) {
            notify([](SessionObserver& o) { o.loginWanted(); });
        }
    });
}

void Session::onRejectedLine(std::string_view line, std::string_view reason) {
    // Both texts are views into the caller's data; an observer that wants to keep them must copy
    // them.
    notify([line, reason](SessionObserver& o) { o.lineRejected(line, reason); });
}

// ---------------------------------------------------------------------------------------------
// The login
// ---------------------------------------------------------------------------------------------

void Session::setLoginStatus(LoginStatus status) {
    loginStatus_ = status;
    notify([](SessionObserver& o) { o.loginStatusChanged(); });
}

// Unticking forgets the stored login at once. Ticking only sets the flag, which the login flow
// reads through rememberTicked.
void Session::setRememberLogin(bool ticked) {
    rememberLogin_ = ticked;
    if (!ticked) {
        login_->forgetRememberedLogin();
    }
}

void Session::requestClose() {
    notify([](SessionObserver& o) { o.closeWanted(); });
}

// ---------------------------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------------------------

void Session::EnterTable(const net::TableEntryReply& reply, const std::string& tableName) {
    // State first, hooks after: the transcript, table, header and user list are all renewed before
    // the first observer is told. A view that redraws on one of the three hooks therefore does not
    // mix the old table's header with the new user list.
    transcript_->ClearTranscript();
    table_->EnterNewTable();
    input_->clearRepeatMemory();
    header_.shown = true;
    header_.name = tableName;
    header_.pairedGame = reply.pairedGame;
    header_.startPoints = pointsNumber(reply.startPoints);
    users_.assign(reply.entries);
    // A default UserListChange is sent when the list as a whole was replaced or emptied; changes
    // to single entries carry a kind and their rows.
    notify([](SessionObserver& o) { o.userListChanged(UserListChange{}); });
    notify([](SessionObserver& o) { o.tableHeaderChanged(); });
    notify([](SessionObserver& o) { o.tableEntered(); });
}

void Session::EndGame(std::string_view notice) {
    table_->EndGame(notice);
}

void Session::PlayGameSound(GameSound sound) {
    // The setting is read for each sound, so a change applies from the next one on.
    if (ports_.settings.soundOn()) {
        ports_.sounds.play(sound);
    }
}

void Session::ChooseCharacter(int n) {
    seatPictures_->ChooseCharacter(n);
}

void Session::turnAlert() {
    if (ports_.settings.turnAlertOn()) {
        notify([](SessionObserver& o) { o.attentionWanted(); });
    }
}

// Unlike turnAlert(), this asks for attention whatever the user's turn alert setting is.
void Session::requestAttention() {
    notify([](SessionObserver& o) { o.attentionWanted(); });
}

void Session::showLobby() {
    notify([](SessionObserver& o) { o.lobbyWanted(); });
}

void Session::focusChatInput() {
    notify([](SessionObserver& o) { o.chatFocusWanted(); });
}

void Session::hideTableHeader() {
    header_.shown = false;
    // pairedGame and startPoints keep their old values until the next EnterTable(), so they mean
    // something only while shown is true.
    header_.name.clear();
    notify([](SessionObserver& o) { o.tableHeaderChanged(); });
}

void Session::boardChanged() {
    notify([](SessionObserver& o) { o.boardChanged(); });
}

void Session::clearSeatPicture(int relativeSeat) {
    // Other seat numbers are ignored here because showSeatPicture() does not check its argument. A
    // character of -1 stands for no picture.
    if (relativeSeat >= 1 && relativeSeat <= 4) {
        showSeatPicture(relativeSeat, -1);
    }
}

void Session::showSeatPicture(int relativeSeat, int character) {
    // Seats count from 1 and the array from 0: seat 3 is kept at index 2. relativeSeat must be at
    // least 1, since 0 would turn into a huge index in the cast.
    seatCharacters_[static_cast<std::size_t>(relativeSeat - 1)] = character;
    notify([](SessionObserver& o) { o.seatPicturesChanged(); });
}

std::string Session::seatName(int relativeSeat) const {
    // Numbered like the seat pictures: seat 1 is names[0], and the caller must pass a valid seat.
    return table_->board().names[static_cast<std::size_t>(relativeSeat - 1)];
}

int Session::gameState() const {
    return table_->state().GameState;
}

// ---------------------------------------------------------------------------------------------
// The chat and the user list
// ---------------------------------------------------------------------------------------------

void Session::bindTranscriptView(chat::TranscriptWriter& view) {
    transcriptView_->target = &view;
}

void Session::unbindTranscriptView(const chat::TranscriptWriter& view) {
    // A new view may be bound before the old one lets go; the old one's late call must then not
    // cut off the new one.
    if (transcriptView_->target == &view) {
        transcriptView_->target = nullptr;
    }
}

void Session::bindChatInput(chat::ChatInputBox& box) {
    inputHost_->box = &box;
}

void Session::unbindChatInput(const chat::ChatInputBox& box) {
    // As with the transcript view, only the box bound at present is released. A box must be
    // unbound before it is destroyed, since only its address is kept.
    if (inputHost_->box == &box) {
        inputHost_->box = nullptr;
    }
}

void Session::SendChatText() {
    input_->SendChatText();
}

void Session::onChatLine(const net::ChatLine& m) {
    // The transcript comes first, so the text is already written when observers hear of the line.
    // It takes m.text, while they get m.line.
    transcript_->AddChatLine(m.text);
    notify([&m](SessionObserver& o) { o.chatLineArrived(m.line); });
}

void Session::onSeatReply(const net::SeatReply&) {
    // The reply's content plays no part: its arrival alone makes the chat forget who last wrote
    // privately, as a full table does too.
    clearLastPrivateSender();
}

void Session::onTableFull(const net::TableFull&) {
    clearLastPrivateSender();
}

void Session::clearLastPrivateSender() {
    transcript_->clearLastPrivateSender();
}

void Session::clearUserList() {
    users_.clear();
    notify([](SessionObserver& o) { o.userListChanged(UserListChange{}); });
}

void Session::removeUserEntries(std::string_view name) {
    UserListChange change;
    change.kind = UserListChange::Kind::Removed;
    // May hold several rows or none: the hook is sent without testing whether the name was found.
    change.removedRows = users_.remove(name);
    notify([&change](SessionObserver& o) { o.userListChanged(change); });
}

void Session::onUserJoined(const net::UserJoined& m) {
    UserListChange change;
    change.kind = UserListChange::Kind::Added;
    // The row comes from add(), so a view should insert there and not assume the end of the list.
    change.row = users_.add(m.entry);
    notify([&change](SessionObserver& o) { o.userListChanged(change); });
}

void Session::onUserUpdated(const net::UserUpdated& m) {
    // When update() returns no row, nothing in the list has a new figure to show and no hook is
    // sent.
    if (const auto row = users_.update(m.name, m.figure)) {
        UserListChange change;
        change.kind = UserListChange::Kind::Changed;
        change.row = *row;
        notify([&change](SessionObserver& o) { o.userListChanged(change); });
    }
}

}  // namespace zarn::app
