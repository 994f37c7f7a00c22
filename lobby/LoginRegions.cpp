/*
 * Resolves a client position to a login action; Login spans x 158 to 227, both inclusive.
 */
#include "lobby/LoginRegions.h"

namespace zarn::lobby {

LoginAction loginActionAt(int x, int y) {
    for (const LoginRegion& r : kLoginRegions) {
        if (x >= r.left && x <= r.left + r.width && y >= r.top && y <= r.top + r.height) {
            return r.action;
        }
    }
    return LoginAction::None;
}

}  // namespace zarn::lobby
