#pragma once
// Texts the connection shows the user (UTF-8).

#include <string_view>

namespace zarn::app::messages {

inline constexpr std::string_view kConnectionError = "Bağlantı hatası oluştu!";
inline constexpr std::string_view kConnectionLost = "Sunucuyla bağlantı kesildi.";
inline constexpr std::string_view kEndedByOtherLogin =
    "Sizin hesabınızdan, başka bir yerden yeni bir giriş yapıldığı için bu bağlantı sonlandırıldı.";
inline constexpr std::string_view kEndedByAdministrator = "Yönetici tarafından bu bağlantı sonlandırıldı.";
inline constexpr std::string_view kEndedBySystem = "Sistem tarafından bu bağlantı sonlandırıldı.";

/// The message of a ConnectionEnded line of kind '1', '2' or '3'; empty for any other kind.
inline std::string_view connectionEnded(char kind) {
    switch (kind) {
        case '1': return kEndedByOtherLogin;
        case '2': return kEndedByAdministrator;
        case '3': return kEndedBySystem;
        default: return {};
    }
}

}  // namespace zarn::app::messages
