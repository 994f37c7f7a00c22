#pragma once

#include <QColor>

namespace zarn::artgen {

// Inks of the four tile colours (1 black, 2 red, 3 green, 4 blue). Red leans to orange and green
// to a dark blue-green so that the two differ in lightness as well as hue; the shape under the
// numeral tells them apart where colour alone does not.
inline QColor inkColor(int colour) {
    switch (colour) {
        case 1:
            return QColor(0x1C, 0x1C, 0x22);
        case 2:
            return QColor(0xDA, 0x2A, 0x1A);
        case 3:
            return QColor(0x04, 0x73, 0x4A);
        case 4:
            return QColor(0x17, 0x4C, 0xD0);
        default:
            return QColor(0x60, 0x60, 0x60);
    }
}

// Tile body.
inline QColor ivoryTop() {
    return QColor(0xFF, 0xFD, 0xF5);
}
inline QColor ivoryMiddle() {
    return QColor(0xF7, 0xF0, 0xDD);
}
inline QColor ivoryBottom() {
    return QColor(0xEA, 0xDF, 0xC2);
}
inline QColor tileSideLight() {
    return QColor(0xE0, 0xD2, 0xAE);
}
inline QColor tileSideDark() {
    return QColor(0xC2, 0xB0, 0x84);
}
inline QColor tileOutline() {
    return QColor(0x6E, 0x5E, 0x3E, 190);
}

// The table cloth. The table window's own background is pure green (#008000); the felt is a
// little deeper and warmer around that value.
inline QColor feltColor() {
    return QColor(0x0A, 0x7A, 0x2E);
}
inline QColor tableGreen() {
    return QColor(0x00, 0x80, 0x00);
}

// Wood of the racks and the frames.
inline QColor woodLight() {
    return QColor(0xC6, 0x8A, 0x4E);
}
inline QColor woodDark() {
    return QColor(0x7E, 0x48, 0x22);
}

// Brass for rims and lettering.
inline QColor goldLight() {
    return QColor(0xFF, 0xEE, 0xB0);
}
inline QColor goldMiddle() {
    return QColor(0xE8, 0xB5, 0x3A);
}
inline QColor goldDark() {
    return QColor(0x9A, 0x6A, 0x12);
}

// The key colour of the borderless login window: every pixel of exactly this colour is see-through.
inline QColor loginKeyColor() {
    return QColor(0xFF, 0x00, 0x00);
}
inline QColor skyBlue() {
    return QColor(0x87, 0xCE, 0xEB);
}

}  // namespace zarn::artgen
