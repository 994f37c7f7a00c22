/*
 * Converts text between the single-byte Windows-1254 form and Qt's UTF-16 strings. One
 * byte-to-character function holds the whole mapping: decoding applies it to each byte, and
 * encoding looks characters up in a table built by running it backwards. Bytes therefore survive a
 * round trip, while characters without a byte become "?".
 */
#include "app/Text1254.h"

#include <array>
#include <unordered_map>

namespace zarn::app {

namespace {

// 0x80..0x9F differ from Latin-1 throughout; the undefined ones keep their C1 code point.
constexpr std::array<char16_t, 32> kHigh80{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,  // 98-9F
};

}  // namespace

char16_t wireCharToUnicode(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte < 0xA0) {
        return kHigh80[byte - 0x80];
    }
    // 0xA0..0xFF are Latin-1 except the six Turkish letters.
    switch (byte) {
        case 0xD0: return 0x011E;  // Ğ
        case 0xDD: return 0x0130;  // İ
        case 0xDE: return 0x015E;  // Ş
        case 0xF0: return 0x011F;  // ğ
        case 0xFD: return 0x0131;  // ı
        case 0xFE: return 0x015F;  // ş
        default: return byte;
    }
}

QString fromWire(std::string_view bytes) {
    QString text;
    // Each byte yields exactly one UTF-16 unit, so the size set here is final and the write
    // pointer stays within it.
    text.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = text.data();
    for (const char c : bytes) {
        *out++ = QChar(wireCharToUnicode(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string toWire(const QString& text) {
    // Built on the first call, then only read.
    static const std::unordered_map<char16_t, char> reverse = [] {
        std::unordered_map<char16_t, char> map;
        // An int counter, because an unsigned char would wrap from 0xFF to 0 and the loop would
        // not end.
        for (int b = 0x80; b <= 0xFF; ++b) {
            map.emplace(wireCharToUnicode(static_cast<unsigned char>(b)), static_cast<char>(b));
        }
        return map;
    }();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            bytes.push_back(static_cast<char>(u));
            continue;
        }
        // A surrogate without its partner falls through to the lookup, which also gives "?".
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;  // one character outside the BMP: one "?"
            bytes.push_back('?');
            continue;
        }
        // For example, U+011E gives 0xD0, but U+00D0 gives "?", since its Latin-1 byte is taken.
        const auto it = reverse.find(u);
        bytes.push_back(it != reverse.end() ? it->second : '?');
    }
    return bytes;
}

}  // namespace zarn::app
