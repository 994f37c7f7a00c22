#pragma once

#include <string>
#include <string_view>

namespace zarn::lobby {

/// PasswordDigest: SHA-256 of the (normalized) password's bytes, as 64 lower-case hex digits.
std::string PasswordDigest(std::string_view password);

}  // namespace zarn::lobby
