/*
 * Keeps "name(figure)" entries in Turkish alphabetical order and finds them again by name. Entries
 * are ordered by a key table indexed by byte, which assign uses to sort the whole list and add
 * uses to find one place. Updating and removing instead scan from end to end, comparing only the
 * text before the bracket. The returned positions let a caller make the same change in a list it
 * shows.
 */
#include "chat/UserList.h"

#include <algorithm>
#include <array>
#include <compare>

namespace zarn::chat {

namespace {

// Sort keys of the Windows-1254 bytes: letters in Turkish alphabetical order after every other
// character, a capital with its small letter.
std::array<int, 256> makeCollation() {
    std::array<int, 256> key{};
    for (int b = 0; b < 256; ++b) {
        key[static_cast<std::size_t>(b)] = b;
    }
    // a b c ç d e f g ğ h ı i j k l m n o ö p q r s ş t u ü v w x y z
    const struct {
        unsigned char small;
        unsigned char capital;
    } alphabet[] = {
        {'a', 'A'}, {'b', 'B'},   {'c', 'C'},   {0xE7, 0xC7}, {'d', 'D'},   {'e', 'E'},   {'f', 'F'},
        {'g', 'G'}, {0xF0, 0xD0}, {'h', 'H'},   {0xFD, 'I'},  {'i', 0xDD},  {'j', 'J'},   {'k', 'K'},
        {'l', 'L'}, {'m', 'M'},   {'n', 'N'},   {'o', 'O'},   {0xF6, 0xD6}, {'p', 'P'},   {'q', 'Q'},
        {'r', 'R'}, {'s', 'S'},   {0xFE, 0xDE}, {'t', 'T'},   {'u', 'U'},   {0xFC, 0xDC}, {'v', 'V'},
        {'w', 'W'}, {'x', 'X'},   {'y', 'Y'},   {'z', 'Z'},
    };
    // Starts above 255, the highest key a plain byte can have, so every letter sorts after every
    // other character. For example, c is 1002, ç 1003 and d 1004.
    int rank = 1000;
    for (const auto& letter : alphabet) {
        key[letter.small] = rank;
        key[letter.capital] = rank;
        ++rank;
    }
    return key;
}

const std::array<int, 256> kCollation = makeCollation();

}  // namespace

std::string_view entryNamePart(std::string_view entry) {
    const std::size_t open = entry.find('(');
    return open == std::string_view::npos ? std::string_view() : entry.substr(0, open);
}

bool entryBefore(std::string_view a, std::string_view b) {
    const auto order =
        std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // The casts matter where char is signed: ç (0xE7) would otherwise give a negative
            // index.
            return kCollation[static_cast<unsigned char>(x)] <=> kCollation[static_cast<unsigned char>(y)];
        });
    // "Ali(5)" and "ali(5)" have equal keys, so their bytes decide and the capital comes first.
    return order != 0 ? order < 0 : a < b;
}

void UserList::assign(std::vector<std::string> entries) {
    entries_ = std::move(entries);
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const std::string& a, const std::string& b) { return entryBefore(a, b); });
}

std::size_t UserList::add(std::string entry) {
    const auto at =
        std::upper_bound(entries_.begin(), entries_.end(), entry,
                         [](const std::string& a, const std::string& b) { return entryBefore(a, b); });
    const auto inserted = entries_.insert(at, std::move(entry));
    return static_cast<std::size_t>(inserted - entries_.begin());
}

std::optional<std::size_t> UserList::update(std::string_view name, std::string_view figure) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entryNamePart(entries_[i]) == name) {
            // The new text is complete before the old is replaced, so name and figure may point
            // into this entry.
            entries_[i] = std::string(name) + "(" + std::string(figure) + ")";
            return i;
        }
    }
    return std::nullopt;
}

std::vector<std::size_t> UserList::remove(std::string_view name) {
    std::vector<std::size_t> removed;
    // Going backwards keeps the lower positions valid after an erase: removing "ali" from ali(1),
    // ali(2), can(3) returns 1, then 0. The name must not point into the list, because erasing
    // moves its strings.
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entryNamePart(entries_[i]) == name) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            removed.push_back(i);
        }
    }
    return removed;
}

}  // namespace zarn::chat
