#pragma once
// Windows-1254, the wire's code page, against UTF-8 (the source code's literals and the prompts).
// Logic keeps text as Windows-1254 bytes so lengths and positions mean what the protocol means;
// a Turkish literal is written in UTF-8 and converted with wire().

#include <string>
#include <string_view>

namespace zarn::text {

/// The Unicode code point of one Windows-1254 byte. The five bytes the code page leaves undefined
/// map to the C1 control of the same number, so every byte survives a round trip.
char16_t toUnicode(unsigned char byte);

/// The Windows-1254 byte of a code point, or '?' when the code page cannot hold it.
char fromUnicode(char32_t codePoint);

/// UTF-8 to Windows-1254; characters the code page cannot hold become "?".
std::string wire(std::string_view utf8);

/// Windows-1254 to UTF-8.
std::string utf8(std::string_view wireText);

}  // namespace zarn::text
