/*
 * Maps the character after a colon to a picture number and lists the codes that the picker buttons
 * write. The two tables depend on each other: a button's code becomes a picture only through the
 * switch, and the 33 listed codes reach pictures 0 to 32 once each. Neither table holds state that
 * changes, so lookups can come in any order.
 */
#include "chat/Smileys.h"

namespace zarn::chat {

// Takes the character without its colon and is case-sensitive: 'X' gives 0, but 'x' gives 2.
// Results must stay below kSmileyCount.
int SmileyPictureIndex(char code) {
    // Picture number by code character; the characters missing here all show picture 2.
    // clang-format off
    switch (code) {
        case 'X': return 0;
        case '8': return 1;
        case '1': return 3;
        case '2': return 4;
        case '9': return 5;
        case 'A': return 6;
        case 'B': return 7;
        case 'C': return 8;
        case 'E': return 9;
        case 'F': return 10;
        case 'G': return 11;
        case 'M': return 12;
        case 'I': return 13;
        case '3': return 14;
        case 'J': return 15;
        case 'L': return 16;
        case 'P': return 17;
        case 'D': return 18;
        case 'Y': return 19;
        case ')': return 20;
        case 'O': return 21;
        case 'H': return 22;
        case 'R': return 23;
        case 'T': return 24;
        case '4': return 25;
        case 'U': return 26;
        case 'V': return 27;
        case 'W': return 28;
        case '5': return 29;
        case '6': return 30;
        case 'Z': return 31;
        case '7': return 32;
        case 'K': return 33;
        // Also a regular result, not an error mark: the picker's ":(" gets its picture 2 from
        // here.
        default: return 2;
    }
    // clang-format on
}

// ":K" (picture 33) shows when received but has no button.
// clang-format off
const std::array<PickerSmiley, 33> kPickerSmileys{{
    {1, 1, 1, ":1"},  {2, 1, 2, ":2"},  {3, 1, 3, ":3"},  {4, 1, 4, ":4"},  {5, 1, 5, ":5"},  {6, 1, 6, ":6"},
    {8, 2, 1, ":7"},  {9, 2, 2, ":8"},  {10, 2, 3, ":X"}, {11, 2, 4, ":9"}, {12, 2, 5, ":A"}, {13, 2, 6, ":B"},
    {14, 3, 1, ":C"}, {15, 3, 2, ":E"}, {16, 3, 3, ":F"}, {17, 3, 4, ":G"}, {18, 3, 5, ":M"}, {19, 3, 6, ":I"},
    {20, 4, 1, ":("}, {21, 4, 2, ":J"}, {22, 4, 3, ":L"}, {23, 4, 4, ":P"}, {24, 4, 5, ":D"}, {25, 4, 6, ":Y"},
    {26, 5, 1, ":)"}, {27, 5, 2, ":O"}, {28, 5, 3, ":H"}, {29, 5, 4, ":R"}, {30, 5, 5, ":T"}, {31, 5, 6, ":U"},
    {32, 6, 1, ":V"}, {33, 6, 2, ":W"}, {7, 6, 3, ":Z"},
}};
// clang-format on

}  // namespace zarn::chat
