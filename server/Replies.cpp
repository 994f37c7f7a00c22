/*
 * Both functions build a wire line: systemNotice returns it to the caller, while refuse picks line
 * and channel from the letter and sends it through the player itself.
 */
#include "server/Replies.h"

#include "net/Cp1254.h"
#include "server/Commands.h"
#include "server/SeatPlayer.h"
#include "server/TableSession.h"

namespace zarn::server {

std::string systemNotice(std::string_view utf8) {
    return line::systemNotice(text::wire(utf8));
}

void refuse(SeatPlayer& player, char letter) {
    switch (letter) {
        case 'a':
        case 'g':
        case 'l':
        case 'h':
        case 'c':
            player.answer(line::refusal(letter));  // a direct answer
            break;
        // This refusal carries the table's four seat names; a player at no table gets "-" for each
        // seat.
        case 'o':
            player.deliver(line::tableFull(player.table != nullptr
                                               ? player.table->seatNames()
                                               : std::array<std::string, 4>{"-", "-", "-", "-"}));
            break;
        case 'p':
        case 'f':
        case 'u':
        case 's':
        case 'e':
        case 'd':
        case 'v':
            player.deliver(line::refusal(letter));
            break;
        default:
            break;
    }
}

}  // namespace zarn::server
