/*
 * Converts text one unit at a time in each direction, through the functions of net/Cp1254.h.
 */
#include "platform/Text1254.h"

#include "net/Cp1254.h"

namespace zarn::platform {

QString fromWire(std::string_view bytes) {
    QString result;
    // Each byte becomes exactly one QChar, so the size is known and the loop can write in place.
    result.resize(static_cast<qsizetype>(bytes.size()));
    QChar* out = result.data();
    for (const char c : bytes) {
        *out++ = QChar(text::toUnicode(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string toWire(const QString& unicode) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(unicode.size()));
    for (qsizetype i = 0; i < unicode.size(); ++i) {
        const QChar c = unicode.at(i);
        // An "a" and an emoji are three units but give two bytes, "a?".
        if (c.isHighSurrogate() && i + 1 < unicode.size() && unicode.at(i + 1).isLowSurrogate()) {
            ++i;  // one character outside the BMP: one "?"
            bytes.push_back('?');
            continue;
        }
        bytes.push_back(text::fromUnicode(c.unicode()));
    }
    return bytes;
}

}  // namespace zarn::platform
