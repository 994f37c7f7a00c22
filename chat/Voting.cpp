/*
 * Turns the vote window's choice into a command and the server's vote notices into questions,
 * transcript lines or the end of a game. startVote only decides and leaves sending and closing to
 * its caller, while VoteHandler sends the answers itself. Questions and window messages are UTF-8,
 * but transcript and end-of-game texts are converted to Windows-1254 first.
 */
#include "chat/Voting.h"

#include "net/Cp1254.h"
#include "net/Protocol.h"

namespace zarn::chat {

VoteStart startVote(VoteKind kind, const std::optional<std::string>& player) {
    switch (kind) {
        case VoteKind::Expel:
            // No selection gives neither command nor message, and the window stays open.
            if (!player) {
                return {std::nullopt, false, {}};
            }
            if (auto command = net::voteExpelCommand(*player)) {
                return {std::move(command), true, {}};
            }
            // Reached when no command could be made from the chosen name; the text explains why
            // the window is still open.
            return {std::nullopt, false, std::string(kVoteNoPlayerText)};
        case VoteKind::Cancel:
            return {net::voteCancelCommand(), true, {}};
        case VoteKind::Swap:
            return {net::voteSwapCommand(), true, {}};
        case VoteKind::None:
            break;
    }
    // Kind None ends here: the window closes and nothing is sent.
    return {std::nullopt, true, {}};
}

std::string voteQuestionText(net::VoteNoticeKind kind, std::string_view nameUtf8) {
    switch (kind) {
        case net::VoteNoticeKind::ExpelAsked:
            // The name must already be UTF-8 like the literal around it, or the text would mix two
            // encodings.
            return std::string("\"").append(nameUtf8) +
                   "\" oyuncusu oyundan atılıp, puan dağılımı yapılması oylamaya sunuldu. Oyuncu atılsın mı?";
        case net::VoteNoticeKind::SwapAsked:
            return "Eşlerin yerlerinin değiştirilmesi oylamaya sunuldu. Yerler değişsin mi?";
        case net::VoteNoticeKind::CancelAsked:
            return "Oyunun iptal edilmesi oylamaya sunuldu. Puan dağılımı yapılmayacak. Oyun iptal edilsin "
                   "mi?";
        default:
            return {};
    }
}

void VoteHandler::onVoteNotice(const net::VoteNotice& m) {
    using net::VoteNoticeKind;
    switch (m.kind) {
        case VoteNoticeKind::ExpelAsked:
        case VoteNoticeKind::CancelAsked:
        case VoteNoticeKind::SwapAsked:
            // Each question is answered on its own, whenever the user closes its box.
            prompts_.askYesNo(kVoteCaption, voteQuestionText(m.kind, text::utf8(m.name)),
                              [send = send_](bool yes) {
                                  // The answer may come long after this call, so the callback
                                  // holds its own copy of send_ and uses neither the handler nor
                                  // the notice. Both yes and no are sent.
                                  if (const auto line = net::voteAnswerCommand(yes)) {
                                      send(*line);
                                  }
                              });
            break;
        case VoteNoticeKind::Counted:
            transcript_.AddNotice(text::wire("* Oy kullanıldı. *"), kNormalText);
            break;
        case VoteNoticeKind::TooSoon:
            transcript_.AddNotice(text::wire("* 1 dakika içinde birden fazla oylama yapılamaz! *"),
                                  kNormalText);
            break;
        // This text goes to endGame_ alone and is not added to the transcript here.
        case VoteNoticeKind::Expelled:
            endGame_(text::wire("Oyuncu oyundan çıkarıldı, puan dağılımı yapıldı ve oyun bitti."));
            break;
        case VoteNoticeKind::Swapped:
            transcript_.AddNotice(text::wire("Eşler yer değiştirildi ve oyun yeniden başlatıldı."),
                                  kNormalText);
            break;
        case VoteNoticeKind::GameOver:
            endGame_(text::wire("Oyun bitti."));
            break;
        // Other kinds are ignored without a trace.
        default:
            break;
    }
}

}  // namespace zarn::chat
