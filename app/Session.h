#pragma once
// The client's session: the one place that wires the client together. It owns the paced channel,
// the dispatcher with its handler fan-out, the table logic, the chat transcript, the chat input and
// the user list, the lobby, the friends, the login flow, the votes, the seat pictures, the start
// token and the user's own name, and it registers every handler itself.
//
// The windows receive the session, bind their controls to its operations and render its state
// when a SessionObserver hook tells them that something changed. They read the state through
// const accessors only; it changes through the operations. Standard C++: the socket, the timers
// and the locale come from the layer above (platform/ClientSession).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClientSettings.h"
#include "app/Ports.h"
#include "chat/ChatInput.h"
#include "chat/ChatTranscript.h"
#include "chat/SeatPictures.h"
#include "chat/TranscriptWriter.h"
#include "chat/UserList.h"
#include "chat/Voting.h"
#include "lobby/Friends.h"
#include "lobby/Lobby.h"
#include "lobby/LoginFlow.h"
#include "lobby/SecretStore.h"
#include "net/Channel.h"
#include "net/Dispatcher.h"
#include "net/HandlerFanout.h"
#include "table/TableLogic.h"

namespace zarn::app {

/// The timers the session needs; the layer that owns the event loop provides them.
class SessionTimers {
public:
    virtual ~SessionTimers() = default;
    /// While on, Session::checkConnectTimeout is called every few tens of milliseconds.
    virtual void watchConnection(bool on) = 0;
    /// Session::checkQuietTail is to be called once, `inMs` from now (a new call replaces it).
    virtual void checkQuietTailIn(std::uint32_t inMs) = 0;
};

/// The outside world as the session reaches it. None is owned; all outlive the session.
struct SessionPorts {
    net::Transport& transport;
    const net::Clock& clock;
    SessionTimers& timers;
    ClientSettings& settings;
    PromptPort& prompts;
    BrowserPort& browser;
    SoundPort& sounds;
    lobby::SecretStore& secrets;
    /// The time of day for the transcript's headers (Windows-1254).
    std::function<std::string()> timeOfDay;
};

/// How far a login attempt has come, for the login window's status line.
enum class LoginStatus { Idle, Connecting, LoggingIn };

/// What changed in the user list: one entry added or changed at `row`, entries removed (rows
/// highest first), or the whole list replaced.
struct UserListChange {
    enum class Kind { Reset, Added, Changed, Removed } kind = Kind::Reset;
    std::size_t row = 0;
    std::vector<std::size_t> removedRows;
};

/// The table's header beside the board: its name, game type and points, shown while seated.
struct TableHeader {
    bool shown = false;
    std::string name;  // Windows-1254
    bool pairedGame = false;
    int startPoints = 0;  // 0 when the server's text is not a number
};

/// What the windows learn from the session. Every hook defaults to doing nothing.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;

    // The connection and the login
    /// The login window's boxes and "Bağlan" are enabled or disabled together.
    virtual void loginControlsEnabled(bool /*enabled*/) {}
    virtual void loginStatusChanged() {}
    virtual void loggedIn() {}
    /// The connection ended or broke; its message box is on its way.
    virtual void connectionDropped() {}
    /// The message of a dropped connection was read: the login window comes back.
    virtual void loginWanted() {}
    /// The user asked to close the program from the login window.
    virtual void closeWanted() {}
    /// A line of a known message lacked its fields; nothing of it was applied.
    virtual void lineRejected(std::string_view /*line*/, std::string_view /*reason*/) {}

    // The lobby
    virtual void lobbyBusyChanged() {}
    virtual void tablesChanged() {}
    virtual void friendsChanged() {}
    /// The user stood up: the lobby opens again.
    virtual void lobbyWanted() {}
    /// A table was entered: the board, the header and the user list are the new table's.
    virtual void tableEntered() {}

    // The table
    virtual void boardChanged() {}
    virtual void tableHeaderChanged() {}
    virtual void seatPicturesChanged() {}
    /// The window should ask for the user's attention (the turn came, the user's name was said).
    virtual void attentionWanted() {}
    /// The chat input should take the keyboard focus where it can.
    virtual void chatFocusWanted() {}

    // The chat
    /// A chat line was written into the transcript; `wholeLine` as received.
    virtual void chatLineArrived(std::string_view /*wholeLine*/) {}
    virtual void userListChanged(const UserListChange& /*change*/) {}
};

class Session final : private net::MessageHandler,
                      private net::ChannelObserver,
                      private table::TableHost,
                      private chat::SeatPictureHost {
public:
    explicit Session(SessionPorts ports);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Observers are told in the order they were added; none is owned. A window removes itself
    /// before it goes.
    void addObserver(SessionObserver& observer);
    void removeObserver(SessionObserver& observer);
    /// A watcher sees every dispatched message after the session's own handlers have applied it
    /// (a whole-program test follows the game this way). It only looks: it must change nothing.
    /// Not owned; it must outlive the session.
    void addMessageWatcher(net::MessageHandler& watcher) { watchers_.add(watcher); }

    // The ports, for the windows that show or store something themselves.
    ClientSettings& settings() { return ports_.settings; }
    const ClientSettings& settings() const { return ports_.settings; }
    PromptPort& prompts() { return ports_.prompts; }
    BrowserPort& browser() { return ports_.browser; }
    const net::Clock& clock() const { return ports_.clock; }

    // The connection
    const net::Channel& channel() const { return *channel_; }
    bool connected() const { return channel_->isActive(); }
    /// Opens a new connection and starts its 10,000 ms wait.
    void open(const std::string& host, std::uint16_t port);
    /// SendCommand; false when the command could not go out.
    bool sendCommand(const std::string& line) override;
    /// ShuttingDown: the connection closes and every wait ends.
    void shutDown();
    /// Called by the connection's timers (SessionTimers).
    void checkConnectTimeout();
    void checkQuietTail();

    // The login
    lobby::LoginFlow& login() { return *login_; }
    const lobby::LoginFlow& login() const { return *login_; }
    LoginStatus loginStatus() const { return loginStatus_; }
    /// The login window is up (it handles socket errors itself then) or not.
    void setLoginShown(bool shown) { loginShown_ = shown; }
    /// "Beni hatırla": read when a login succeeds; unticking forgets the remembered login at once.
    void setRememberLogin(bool ticked);
    /// "Oyunu Kapat" of the login window: the table window closes, which ends the program.
    void requestClose();
    /// OwnUserName: the normalized login name (Windows-1254).
    const std::string& OwnUserName() const { return ownUserName_; }
    /// StartToken: the four bytes the login gives and every start advances.
    const lobby::StartToken& StartToken() const { return startToken_; }

    // The lobby and the friends
    lobby::Lobby& lobby() { return *lobby_; }
    const lobby::Lobby& lobby() const { return *lobby_; }
    lobby::Friends& friends() { return *friends_; }

    // The table
    table::TableLogic& table() { return *table_; }
    const table::TableLogic& table() const { return *table_; }
    const TableHeader& tableHeader() const { return header_; }
    /// The character shown beside each relative seat 1..4 (index 0..3); -1 for none.
    const std::array<int, 4>& seatCharacters() const { return seatCharacters_; }
    /// ChooseCharacter: the user's own picture, stored in "a" and announced.
    void ChooseCharacter(int n);
    /// PlayGameSound: one of the four sounds, while "Sesli" is on.
    void PlayGameSound(GameSound sound);
    /// EnterTable: the table just entered replaces everything of the last one.
    void EnterTable(const net::TableEntryReply& reply, const std::string& tableName);
    /// EndGame: the game is over; `notice` (Windows-1254) goes into the transcript.
    void EndGame(std::string_view notice);

    // The chat
    /// The transcript's view (the rich-text document); nothing is shown while none is bound. The
    /// last one bound is used; unbinding another one changes nothing.
    void bindTranscriptView(chat::TranscriptWriter& view);
    void unbindTranscriptView(const chat::TranscriptWriter& view);
    /// The chat input box as SendChatText reads and writes it; nothing is sent while none is bound.
    void bindChatInput(chat::ChatInputBox& box);
    void unbindChatInput(const chat::ChatInputBox& box);
    const chat::ChatTranscript& transcript() const { return *transcript_; }
    const chat::UserList& users() const { return users_; }
    const std::string& LastPrivateSender() const { return transcript_->LastPrivateSender(); }
    /// Enter in the chat input.
    void SendChatText();
    /// A name in the chat asks for the user's attention (the window was asked to do so).
    void requestAttention();

private:
    class TranscriptView;
    class InputHost;

    void notify(const std::function<void(SessionObserver&)>& hook);
    void connectionDropped(std::string_view messageUtf8);
    void setLoginStatus(LoginStatus status);

    // MessageHandler: the connection's end, rejected lines, the chat and the user list.
    std::string_view ownUserName() const override { return ownUserName_; }
    void onConnectionEnded(const net::ConnectionEnded& m) override;
    void onRejectedLine(std::string_view line, std::string_view reason) override;
    void focusChatInput() override;
    void onChatLine(const net::ChatLine& m) override;
    void onUserJoined(const net::UserJoined& m) override;
    void onUserUpdated(const net::UserUpdated& m) override;
    void onSeatReply(const net::SeatReply& m) override;
    void onTableFull(const net::TableFull& m) override;

    // ChannelObserver
    void channelConnected() override;
    void channelConnectTimedOut() override;
    void channelError() override;
    void channelLost() override;
    void channelProtocolError(std::string_view what) override;
    void channelQuietCheckDue(std::uint32_t inMs) override;

    // TableHost (sendCommand is the public one)
    void requestAndDiscard(const std::string& line, std::function<void()> done) override;
    void playSound(GameSound sound) override { PlayGameSound(sound); }
    void turnAlert() override;
    void showLobby() override;
    void removeUserEntries(std::string_view name) override;
    void clearUserList() override;
    void clearLastPrivateSender() override;
    void hideTableHeader() override;
    void boardChanged() override;
    void clearSeatPicture(int relativeSeat) override;

    std::string ownName() const override { return ownUserName_; }
    int characterNumber() const override { return ports_.settings.characterNumber(); }
    std::array<std::uint8_t, 4> startToken() const override { return startToken_; }
    void setStartToken(const std::array<std::uint8_t, 4>& token) override { startToken_ = token; }

    // SeatPictureHost
    void showSeatPicture(int relativeSeat, int character) override;
    std::string seatName(int relativeSeat) const override;
    int gameState() const override;

    SessionPorts ports_;
    std::vector<SessionObserver*> observers_;
    net::HandlerFanout handlers_;
    net::HandlerFanout watchers_;  // last in handlers_
    net::Dispatcher dispatcher_;
    std::unique_ptr<net::Channel> channel_;
    bool wasOpen_ = false;     // a connection was open when a socket error came
    bool loginShown_ = false;  // the login window is up
    bool rememberLogin_ = true;
    LoginStatus loginStatus_ = LoginStatus::Idle;
    std::string ownUserName_;
    lobby::StartToken startToken_{};

    std::unique_ptr<TranscriptView> transcriptView_;
    std::unique_ptr<chat::ChatTranscript> transcript_;
    std::unique_ptr<InputHost> inputHost_;
    std::unique_ptr<chat::ChatInput> input_;
    chat::UserList users_;
    TableHeader header_;
    std::array<int, 4> seatCharacters_{-1, -1, -1, -1};

    std::unique_ptr<table::TableLogic> table_;
    std::unique_ptr<lobby::LoginFlow> login_;
    std::unique_ptr<lobby::Lobby> lobby_;
    std::unique_ptr<lobby::Friends> friends_;
    std::unique_ptr<chat::SeatPictures> seatPictures_;
    std::unique_ptr<chat::VoteHandler> votes_;
};

}  // namespace zarn::app
