#pragma once
// Texts the connection shows the user (UTF-8).

#include <string_view>

#include "net/Protocol.h"

namespace zarn::app::messages {

inline constexpr std::string_view kConnectionError = "Bağlantı hatası oluştu!";
inline constexpr std::string_view kConnectionLost = "Sunucuyla bağlantı kesildi.";
inline constexpr std::string_view kEndedByOtherLogin =
    "Sizin hesabınızdan, başka bir yerden yeni bir giriş yapıldığı için bu bağlantı sonlandırıldı.";
inline constexpr std::string_view kEndedByAdministrator = "Yönetici tarafından bu bağlantı sonlandırıldı.";
inline constexpr std::string_view kEndedBySystem = "Sistem tarafından bu bağlantı sonlandırıldı.";

/// The message of a ConnectionEnded line; empty for a kind it does not know.
inline std::string_view connectionEnded(net::EndKind kind) {
    switch (kind) {
        case net::EndKind::OtherLogin: return kEndedByOtherLogin;
        case net::EndKind::Administrator: return kEndedByAdministrator;
        case net::EndKind::System: return kEndedBySystem;
    }
    return {};
}

}  // namespace zarn::app::messages
