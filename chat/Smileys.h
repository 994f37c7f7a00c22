#pragma once
// The transcript's smiley pictures: which characters after a colon make a picture, which picture
// each one shows, and the codes the smiley picker offers.

#include <array>
#include <string_view>

namespace zarn::chat {

/// The SmileySet: pictures 0..33, 24 x 24 pixels each.
inline constexpr int kSmileyCount = 34;

/// Whether `c` after a colon makes a SmileyCode: ")", "(", "|", "1".."9" and "A".."Z".
constexpr bool isSmileyCodeChar(char c) {
    return c == ')' || c == '(' || c == '|' || (c >= '1' && c <= '9') || (c >= 'A' && c <= 'Z');
}

/// SmileyPictureIndex: the picture of an accepted code character. Accepted characters without a
/// picture of their own ("(", "|", "N", "Q", "S") show picture 2; so does anything else.
int SmileyPictureIndex(char code);

/// One button of the smiley picker (Form4).
struct PickerSmiley {
    int button;             // SpeedButtonN
    int row;                // 1..6, from the top
    int column;             // 1..6, from the left
    std::string_view code;  // what the button writes into the chat input
};

/// The picker's 33 buttons in the order they stand, row by row.
extern const std::array<PickerSmiley, 33> kPickerSmileys;

}  // namespace zarn::chat
