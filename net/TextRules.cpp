#include "net/TextRules.h"

namespace zarn::net {

// Windows-1254 lower-casing as the Turkish locale does it.
unsigned char lowerCase1254(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned char>(c + 32);
    }
    switch (c) {
        case 0xDD:
            return 'i';  // İ
        case 0x8A:
            return 0x9A;  // Š
        case 0x8C:
            return 0x9C;  // Œ
        case 0x9F:
            return 0xFF;  // Ÿ
        default:
            break;
    }
    // À..Þ (Ç Ğ Ö Ş Ü among them) sit 0x20 below their small letters; × (0xD7) is no letter.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<unsigned char>(c + 0x20);
    }
    return c;
}

namespace {

unsigned char plain1254(unsigned char c) {
    switch (c) {
        case 0xFC:
            return 'u';  // ü
        case 0xFD:
            return 'i';  // ı
        case 0xF0:
            return 'g';  // ğ
        case 0xFE:
            return 's';  // ş
        case 0xE7:
            return 'c';  // ç
        case 0xF6:
            return 'o';  // ö
        default:
            return c;
    }
}

}  // namespace

std::string NormalizeInput(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        ch = static_cast<char>(plain1254(lowerCase1254(static_cast<unsigned char>(ch))));
    }
    return out;
}

bool IsAllowedText(std::string_view text) {
    return text.find_first_not_of(kAllowedCharacters) == std::string_view::npos;
}

}  // namespace zarn::net
