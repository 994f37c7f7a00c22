#pragma once
// The one place where Windows-1254 bytes (the wire's text, kept as std::string below the widgets)
// meet Unicode (QString, in the widgets).

#include <QString>

#include <string>
#include <string_view>

namespace zarn::platform {

/// Windows-1254 bytes to Unicode. The five bytes the code page leaves undefined map to the C1
/// control of the same number, so every byte string survives a round trip.
QString fromWire(std::string_view bytes);

/// Unicode to Windows-1254. A character the code page cannot hold becomes "?".
std::string toWire(const QString& text);

}  // namespace zarn::platform
