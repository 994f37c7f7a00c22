#include "server/Replies.h"

#include "net/Cp1254.h"
#include "server/Commands.h"
#include "server/SeatPlayer.h"
#include "server/TableSession.h"

namespace zarn::server {

std::string systemNotice(std::string_view utf8) {
    return "s <Sistem>-" + text::wire(utf8);
}

void refuse(SeatPlayer& player, char letter) {
    switch (letter) {
        case 'a':
        case 'g':
            player.answer("0");
            break;
        case 'l':
        case 'h':
            player.answer("");
            break;
        case 'c':
            player.answer("c 0");
            break;
        case 'p':
            player.deliver("p -");
            break;
        case 'f':
            player.deliver("f 1");
            break;
        case 'u':
            player.deliver("u -");
            break;
        case 'o':
            player.deliver(line::tableFull(player.table != nullptr
                                               ? player.table->seatNames()
                                               : std::array<std::string, 4>{"-", "-", "-", "-"}));
            break;
        case 's':
        case 'e':
        case 'd':
        case 'v':
            player.deliver(std::string(1, letter));
            break;
        default:
            break;
    }
}

}  // namespace zarn::server
