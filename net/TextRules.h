#pragma once
// The cleaning and character check applied to user names, passwords, table names and filters.
// Text is Windows-1254 bytes.

#include <string>
#include <string_view>

namespace zarn::net {

/// The 39 characters a name or password may hold.
inline constexpr std::string_view kAllowedCharacters = "abcdefghijklmnopqrstuvwxyz-+_0123456789";

/// NormalizeInput: Turkish lower-casing (A-Z, the accented capitals, İ to i), then ü→u, ı→i,
/// ğ→g, ş→s, ç→c, ö→o. The length never changes.
std::string NormalizeInput(std::string_view text);

/// IsAllowedText: every character is one of kAllowedCharacters (true for the empty text).
bool IsAllowedText(std::string_view text);

/// One Windows-1254 character lower-cased the Turkish way (I becomes i, İ becomes i), nothing else.
unsigned char lowerCase1254(unsigned char c);

}  // namespace zarn::net
