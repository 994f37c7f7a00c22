#pragma once
// Typed access to the client's stored values, with their defaults.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/Ports.h"

namespace zarn::app {

/// Keys in the settings store. "i", "k" and "a" keep the names the service's clients have always
/// used for the remembered name, password digest and character number.
namespace keys {
inline constexpr std::string_view kUserName = "i";
inline constexpr std::string_view kPasswordDigest = "k";
inline constexpr std::string_view kCharacter = "a";
inline constexpr std::string_view kServerHost = "server/host";
inline constexpr std::string_view kServerPort = "server/port";
inline constexpr std::string_view kWebBase = "web/base";
inline constexpr std::string_view kTokenAddends = "server/token-addends";
}  // namespace keys

/// The four per-byte addends that advance StartToken before each start; the server checks them.
using TokenAddends = std::array<std::uint8_t, 4>;
inline constexpr TokenAddends kDefaultTokenAddends{0x1d, 0x53, 0x8b, 0xc7};

inline constexpr std::string_view kDefaultServerHost = "localhost";
inline constexpr std::string_view kDefaultWebBase = "http://localhost";
inline constexpr int kDefaultCharacter = 21;

class ClientSettings {
public:
    explicit ClientSettings(SettingsPort& store) : store_(store) {}

    std::string serverHost() const;
    std::uint16_t serverPort() const;    // 27 unless set to a valid port
    std::string webBaseAddress() const;  // WebBaseAddress, without a trailing "/"
    TokenAddends tokenAddends() const;   // "1d538bc7" form: eight hex digits

    /// The character number "a"; 21 when absent or unreadable.
    int characterNumber() const;
    void setCharacterNumber(int number);

    SettingsPort& store() { return store_; }

private:
    SettingsPort& store_;
};

}  // namespace zarn::app
