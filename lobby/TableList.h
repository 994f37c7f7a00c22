#pragma once
// The lobby's table list (ListBox1) as plain data: one line per table entry of the last listing,
// kept in alphabetical order without regard to case, narrowed by the "Süz:" filter. Text is
// Windows-1254.

#include <string>
#include <string_view>
#include <vector>

namespace zarn::lobby {

/// The listing kinds as the lobby shows them from top to bottom, with the digit each one sends.
struct ListingKind {
    const char* caption;  // UTF-8, for the radio button
    int digit;
};
inline constexpr ListingKind kListingKinds[] = {
    {"Oyuncu katılımı bekleyenleri listele", 1},    // RadioButton1
    {"Sadece 4. bekleyenleri listele", 2},          // RadioButton2
    {"Sadece 2 oyuncu bekleyenleri listele", 5},    // RadioButton7
    {"Tümünü listele", 3},                          // RadioButton3
    {"Sadece \"Gold Üye\" masalarını listele", 4},  // RadioButton6
};

/// The list's order: the lines compared lower-cased (the Turkish way), byte by byte; the bytes as
/// they stand break ties, so the order is total. Table names are ASCII, where this is alphabetical.
bool tableLineBefore(std::string_view a, std::string_view b);

class TableList {
public:
    const std::vector<std::string>& lines() const { return lines_; }

    /// A TableListReply: the list is emptied, then every piece of the split reply becomes a line.
    void assign(std::string_view reply);
    /// "Süz:": the filter text is normalized and returned; every line that does not hold it (byte
    /// for byte) goes until the next listing. An empty filter removes nothing.
    std::string filter(std::string_view text);

private:
    std::vector<std::string> lines_;
};

}  // namespace zarn::lobby
