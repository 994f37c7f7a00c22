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
inline constexpr std::string_view kSound = "ui/sound";                  // "Sesli": "1" or "0"
inline constexpr std::string_view kTurnAlert = "ui/turn-alert";         // "Sıra bana geldiğinde uyar"
inline constexpr std::string_view kTurnSeconds = "clock/turn-seconds";  // the server's turn length
inline constexpr std::string_view kFirstTurnExtra = "clock/first-turn-extra";  // more on a hand's first turn
inline constexpr std::string_view kHowToPlayShown = "ui/how-to-play-shown";    // "1" once it opened by itself
inline constexpr std::string_view kTableGeometry = "ui/geometry/table";
inline constexpr std::string_view kLobbyGeometry = "ui/geometry/lobby";
inline constexpr std::string_view kPartnerRackGeometry = "ui/geometry/partner-rack";
}  // namespace keys

/// The windows whose place on the screen is kept between runs.
enum class RememberedWindow { Table, Lobby, PartnerRack };

/// The four per-byte addends that advance StartToken before each start; the server checks them.
using TokenAddends = std::array<std::uint8_t, 4>;
inline constexpr TokenAddends kDefaultTokenAddends{0x1d, 0x53, 0x8b, 0xc7};

inline constexpr std::string_view kDefaultServerHost = "localhost";
inline constexpr std::string_view kDefaultWebBase = "http://localhost";
inline constexpr int kDefaultCharacter = 21;
/// Character numbers run from 0 to 54, one per picture.
inline constexpr int kCharacterCount = 55;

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

    /// The table window's "Sesli" and "Sıra bana geldiğinde uyar" choices; both on unless stored
    /// off ("0" or "false").
    bool soundOn() const;
    void setSoundOn(bool on);
    bool turnAlertOn() const;
    void setTurnAlertOn(bool on);

    /// How long a turn lasts on the server, in seconds (90 unless set to 5..3600), and how much
    /// longer each player's first turn of a hand is (30 unless set to 0..3600). The turn clock on
    /// the board counts these down.
    int turnSeconds() const;
    int firstTurnExtraSeconds() const;

    /// Whether "Nasıl Oynanır" has opened by itself once already.
    bool howToPlayShown() const;
    void setHowToPlayShown();

    /// A window's saved geometry, as the window encoded it (printable text); empty when none is
    /// stored. The window checks it when restoring: a stale or damaged value is ignored there.
    std::string windowGeometry(RememberedWindow window) const;
    void setWindowGeometry(RememberedWindow window, std::string_view encoded);

    SettingsPort& store() { return store_; }

private:
    SettingsPort& store_;
};

}  // namespace zarn::app
