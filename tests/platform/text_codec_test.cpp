/*
 * Checks the Windows-1254 conversions in two forms: toWire and fromWire work on QString, wire and
 * utf8 on UTF-8 strings. The table is compared with Qt's own codec where there is one. Both forms
 * are then tried on Turkish text, on all 256 byte values and on characters the code page cannot
 * hold, and must agree on the bytes.
 */
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/Text1254.h"
#include "net/Cp1254.h"

namespace {

using zarn::platform::fromWire;
using zarn::platform::toWire;

TEST(Cp1254, TableAgreesWithTheSystemCodec) {
    QStringDecoder decoder("windows-1254");
    if (!decoder.isValid()) {
        GTEST_SKIP() << "this Qt has no Windows-1254 codec to compare with";
    }
    int compared = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char byte = static_cast<char>(b);
        const QString system = decoder.decode(QByteArrayView(&byte, 1));
        if (system.size() != 1 || system.at(0) == QChar::ReplacementCharacter) {
            continue;  // undefined in the code page; we keep the C1 control instead
        }
        EXPECT_EQ(system.at(0).unicode(), zarn::text::toUnicode(static_cast<unsigned char>(b))) << "byte " << b;
        ++compared;
    }
    // Of the 128 bytes tried at most five may be skipped, so a codec that decodes little cannot
    // let the test pass with nothing compared.
    EXPECT_GE(compared, 123);
}

TEST(Cp1254, TurkishLettersRoundTrip) {
    const QString turkish = QStringLiteral("ÇĞİÖŞÜçğıöşü Başlat Kalk €");
    const std::string bytes = toWire(turkish);
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(turkish.size()));
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD0);  // Ğ
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]), 0xFD);  // ı
    EXPECT_EQ(fromWire(bytes), turkish);
    EXPECT_EQ(zarn::text::wire("Başlat ı"), toWire(QStringLiteral("Başlat ı")));
    EXPECT_EQ(zarn::text::utf8(zarn::text::wire("Sıra bana geldiğinde uyar")), "Sıra bana geldiğinde uyar");
}

TEST(Cp1254, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(toWire(fromWire(all)), all);
    EXPECT_EQ(zarn::text::wire(zarn::text::utf8(all)), all);
}

TEST(Cp1254, WhatTheCodePageCannotHoldBecomesAQuestionMark) {
    EXPECT_EQ(toWire(QStringLiteral("a\u4e2db")), "a?b");
    EXPECT_EQ(toWire(QString::fromUtf8("x\xF0\x9F\x98\x80y")), "x?y");  // one emoji, one "?"
    EXPECT_EQ(toWire(QStringLiteral("\u00D0")), "?");                    // Latin-1 Ð: its byte is Ğ here
    // The literal is split because b is a hex digit and would otherwise join the escape before it.
    EXPECT_EQ(zarn::text::wire("a\xE4\xB8\xAD" "b"), "a?b");
    EXPECT_EQ(zarn::text::wire("bad\xC3"), "bad?");  // cut sequence
}

}  // namespace
