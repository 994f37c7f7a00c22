#pragma once
// The UserList: the table's users as the list box shows them, "name(figure)" entries in
// alphabetical order. Text is Windows-1254.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::chat {

/// The name part of an entry: the text before its first "(", empty when it has none.
std::string_view entryNamePart(std::string_view entry);

/// The list's collation: Turkish alphabetical order, capitals with their small letters (I with ı,
/// İ with i), other characters by their code; byte order breaks ties, so the order is total.
bool entryBefore(std::string_view a, std::string_view b);

class UserList {
public:
    const std::vector<std::string>& entries() const { return entries_; }

    /// The table's users on entering a table, sorted.
    void assign(std::vector<std::string> entries);
    void clear() { entries_.clear(); }
    /// UserJoined: adds the entry unchanged at its sorted place; returns that place.
    std::size_t add(std::string entry);
    /// UserUpdated: the first entry whose name part is `name` becomes name(figure) and keeps its
    /// place (returned); nothing when none matches.
    std::optional<std::size_t> update(std::string_view name, std::string_view figure);
    /// UserLeft: removes every entry whose name part is `name`; returns their places, highest first.
    std::vector<std::size_t> remove(std::string_view name);

private:
    std::vector<std::string> entries_;
};

}  // namespace zarn::chat
