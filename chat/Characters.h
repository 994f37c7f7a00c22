#pragma once
// The character pictures: which picture each of the picker's 55 buttons shows and selects.

namespace zarn::chat {

inline constexpr int kCharacterCount = 55;

/// The character number (picture index, 0..54) of picker button k (1..55): k - 1, except that
/// buttons 19, 20 and 21 show characters 20, 19 and 18.
constexpr int CharacterOfButton(int k) {
    switch (k) {
        case 19: return 20;
        case 21: return 18;
        default: return k - 1;
    }
}

}  // namespace zarn::chat
