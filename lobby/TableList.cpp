/*
 * Keeps one listing in a single vector: assign replaces and sorts it, and filter deletes from it
 * in place, so a second filter searches only what the first one left.
 */
#include "lobby/TableList.h"

#include <algorithm>

#include "net/TextRules.h"
#include "net/Protocol.h"

namespace zarn::lobby {

bool tableLineBefore(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char la = net::lowerCase1254(static_cast<unsigned char>(a[i]));
        const unsigned char lb = net::lowerCase1254(static_cast<unsigned char>(b[i]));
        if (la != lb) {
            return la < lb;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    // Reached only when both lines fold to the same bytes: "Masa" and "masa" tie above, and here
    // "Masa" goes first because 'M' (0x4D) is below 'm' (0x6D).
    return a < b;
}

void TableList::assign(std::string_view reply) {
    lines_ = net::splitList(reply);
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const std::string& a, const std::string& b) { return tableLineBefore(a, b); });
}

std::string TableList::filter(std::string_view text) {
    std::string normalized = net::NormalizeInput(text);
    if (!normalized.empty()) {
        std::erase_if(lines_,
                      [&](const std::string& line) { return line.find(normalized) == std::string::npos; });
    }
    return normalized;
}

}  // namespace zarn::lobby
