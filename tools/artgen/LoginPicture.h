#pragma once

#include <QImage>
#include <QRect>

namespace zarn::artgen {

class ArtOutput;

// The background of the borderless login window, 449 x 267: a rounded panel on the key colour
// #FF0000 (see-through), with the two input strips and the four action places drawn in. The
// rectangles are those of the window's controls.
inline constexpr QRect kLoginUserStrip(168, 10, 202, 16);
inline constexpr QRect kLoginPasswordStrip(168, 33, 202, 16);
inline constexpr QRect kLoginRemember(280, 59, 89, 17);
inline constexpr QRect kLoginConnect(158, 63, 69, 19);
inline constexpr QRect kLoginQuit(160, 95, 121, 18);
inline constexpr QRect kLoginRegister(160, 122, 121, 18);
inline constexpr QRect kLoginVersion(158, 148, 123, 20);

QImage loginPicture();
void writeLoginPicture(ArtOutput& out);

}  // namespace zarn::artgen
