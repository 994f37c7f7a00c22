/*
 * Turns the text of a chat link into the address to open, escaping it byte by byte after
 * conversion to UTF-8, so one Turkish letter gives two groups: ş becomes %C5%9F.
 */
#include "net/WebLinks.h"

#include "net/Cp1254.h"

namespace zarn::net {

std::string percentEncodeQueryValue(std::string_view wireText) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text::utf8(wireText)) {
        // Unsigned, so bytes from 0x80 up stay positive when shifted to index kHex.
        const auto byte = static_cast<unsigned char>(ch);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string chatLinkAddress(std::string_view webBaseAddress, std::string_view wireText) {
    return std::string(webBaseAddress) + "/k.php?k=" + percentEncodeQueryValue(wireText);
}

}  // namespace zarn::net
