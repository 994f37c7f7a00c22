#pragma once
// Web addresses opened from the chat: a link's text is looked up on the web site.

#include <string>
#include <string_view>

namespace zarn::net {

/// `wireText` (Windows-1254) as a URL query value: converted to UTF-8, every byte other than
/// the unreserved A-Z a-z 0-9 - . _ ~ written as %XX (so "&", "=", "#", "+" and blanks travel).
std::string percentEncodeQueryValue(std::string_view wireText);

/// The address a click on a chat link opens: WebBaseAddress + "/k.php?k=" + the encoded text.
std::string chatLinkAddress(std::string_view webBaseAddress, std::string_view wireText);

}  // namespace zarn::net
