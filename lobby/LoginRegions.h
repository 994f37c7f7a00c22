#pragma once
// The four actions of the login window live on its background picture: invisible rectangles over
// the drawn buttons, tested in a fixed order with their edges counted as inside.

#include <array>

namespace zarn::lobby {

enum class LoginAction { None, Login, Close, Registration, Version };

struct LoginRegion {
    int left;
    int top;
    int width;
    int height;
    LoginAction action;
};

/// In the order they are tested: "Bağlan" (BitBtn1), "Oyunu Kapat" (BitBtn3),
/// "Yeni Kullanıcı Oluştur" (BitBtn2), "Son sürümü mü kullanıyorum?" (Label3).
inline constexpr std::array<LoginRegion, 4> kLoginRegions{{
    {158, 63, 69, 19, LoginAction::Login},
    {160, 95, 121, 18, LoginAction::Close},
    {160, 122, 121, 18, LoginAction::Registration},
    {158, 148, 123, 20, LoginAction::Version},
}};

/// The action at client position (x, y): the first region with left <= x <= left + width and
/// top <= y <= top + height, or None.
LoginAction loginActionAt(int x, int y);

}  // namespace zarn::lobby
