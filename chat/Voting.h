#pragma once
// Voting at the table: starting a vote from the vote window, the questions the server puts to
// every player, and its announcements. The server runs the vote; the client asks and shows.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/Ports.h"
#include "chat/TranscriptPort.h"
#include "net/Dispatcher.h"

namespace zarn::chat {

/// The vote kinds of the vote window's first list (ComboBox1), by item number.
enum class VoteKind { None = 0, Expel = 1, Cancel = 2, Swap = 3 };

/// What "Oylamayı Başlat" does: the command to send (none for kind 0) and whether the window
/// closes. An expel vote without a chosen player does nothing at all; one whose chosen entry
/// names nobody (an empty seat) stays open with `message` (UTF-8), so nothing looks sent.
struct VoteStart {
    std::optional<std::string> command;
    bool closeWindow = true;
    std::string message;
};
inline constexpr std::string_view kVoteNoPlayerText = "Atılacak oyuncunun adı boş. Lütfen bir oyuncu seçin.";
VoteStart startVote(VoteKind kind, const std::optional<std::string>& player);

inline constexpr std::string_view kVoteCaption = "Oy Verin";
inline constexpr std::string_view kVoteNeedsGameText = "Oylama başlatabilmek için oyunda olmanız gerekir.";

/// The question of a vote started at the table (expel, cancel, swap), UTF-8; empty for other kinds.
/// `nameUtf8` is the player to expel.
std::string voteQuestionText(net::VoteNoticeKind kind, std::string_view nameUtf8);

/// The VoteNotice handler: questions go to the prompts (never blocking the lines after them) and
/// are answered with "u 3" or "u 4"; announcements go to the transcript; "4" and "6" end the game.
class VoteHandler final : public net::MessageHandler {
public:
    using Send = std::function<bool(const std::string& line)>;
    /// `endGame` gets the notice as Windows-1254 text.
    using EndGame = std::function<void(std::string_view notice)>;

    VoteHandler(app::PromptPort& prompts, TranscriptPort& transcript, Send send, EndGame endGame)
        : prompts_(prompts), transcript_(transcript), send_(std::move(send)), endGame_(std::move(endGame)) {}

    void onVoteNotice(const net::VoteNotice& m) override;

private:
    app::PromptPort& prompts_;
    TranscriptPort& transcript_;
    Send send_;
    EndGame endGame_;
};

}  // namespace zarn::chat
