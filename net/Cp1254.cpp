/*
 * Converts text between UTF-8 and one-byte Windows-1254. wire() decodes UTF-8 into code points and
 * hands each to fromUnicode, while utf8() sends each byte through toUnicode and then appendUtf8.
 * Both directions share kHigh80: toUnicode indexes it by byte, fromUnicode searches it for the
 * code point, so one edit changes both. The Turkish letters are listed once in each direction and
 * must be kept in step by hand. Bad or unrepresentable input becomes '?' and is not reported.
 */
#include "net/Cp1254.h"

#include <array>

namespace zarn::text {

namespace {

// 0x80..0x9F differ from Latin-1 throughout; the undefined ones keep their C1 code point.
constexpr std::array<char16_t, 32> kHigh80{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,  // 98-9F
};

// Three bytes are enough because toUnicode yields nothing above 0xFFFF. For example, 0x011E gives
// C4 9E and 0x20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

char16_t toUnicode(unsigned char byte) {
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

char fromUnicode(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<char>(cp);
    }
    switch (cp) {
        case 0x011E: return static_cast<char>(0xD0);
        case 0x0130: return static_cast<char>(0xDD);
        case 0x015E: return static_cast<char>(0xDE);
        case 0x011F: return static_cast<char>(0xF0);
        case 0x0131: return static_cast<char>(0xFD);
        case 0x015F: return static_cast<char>(0xFE);
        // These must be caught before the range test below. Otherwise code point 0xD0 would become
        // byte 0xD0, which reads back as 0x011E.
        case 0xD0: case 0xDD: case 0xDE: case 0xF0: case 0xFD: case 0xFE:
            return '?';  // Latin-1 letters whose bytes the Turkish ones took
        default: break;
    }
    if (cp >= 0xA0 && cp <= 0xFF) {
        return static_cast<char>(cp);
    }
    // The index is the byte's offset from 0x80, so 0x20AC at index 0 gives 0x80 and 0x0178 at
    // index 31 gives 0x9F.
    for (std::size_t i = 0; i < kHigh80.size(); ++i) {
        if (kHigh80[i] == cp) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

std::string wire(std::string_view utf8Text) {
    std::string out;
    // Enough for the whole result, since each pass consumes at least one byte and writes at most
    // one.
    out.reserve(utf8Text.size());
    for (std::size_t i = 0; i < utf8Text.size();) {
        const auto b0 = static_cast<unsigned char>(utf8Text[i]);
        char32_t cp = 0;
        std::size_t len = 1;
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            len = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            len = 3;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            len = 4;
        } else {
            out.push_back('?');  // a stray continuation or invalid lead byte
            ++i;
            continue;
        }
        // Checked first because the loop below reads up to index i + len - 1.
        if (i + len > utf8Text.size()) {
            out.push_back('?');
            break;
        }
        bool valid = true;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(utf8Text[i + k]);
            if ((b & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: C4 9E starts as 4 and becomes 0x11E.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(fromUnicode(cp));
        i += len;
    }
    return out;
}

std::string utf8(std::string_view wireText) {
    std::string out;
    out.reserve(wireText.size() + wireText.size() / 4);
    for (const char c : wireText) {
        appendUtf8(out, toUnicode(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace zarn::text
