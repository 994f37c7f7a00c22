#pragma once
// The table-creation form of the lobby ("Veya Kendi Masanızı Oluşturun") and its checks, in the
// order the create button runs them. Text is Windows-1254.

#include <optional>
#include <string>

#include "net/Protocol.h"

namespace zarn::lobby {

/// The controls of the form, as the window reads them.
struct TableForm {
    std::string name;             // Edit1 "Masamın Adı:"
    int pointsIndex = 1;          // ComboBox2 "Kaçtan Düşülecek:": 0..3 for 5, 7, 11, 21
    int gameTypeIndex = 0;        // ComboBox1 "Tür:": 0 "Puanlı", 1 "Eşli"
    bool showRacks = false;       // CheckBox2
    bool minimumTicked = false;   // CheckBox4 "En az"
    std::string minimumText;      // Edit5
    bool goldOnly = false;        // CheckBox3
    bool passwordTicked = false;  // CheckBox1 "Masaya parola koy"
    std::string password;         // Edit2
    std::string passwordRepeat;   // Edit3
};

/// What the checks decided.
struct TableFormCheck {
    /// The refusal (UTF-8, for a message box); empty when the form passed.
    std::string message;
    /// The refusal concerns the minimum points: their box takes the focus.
    bool focusMinimum = false;
    /// The checks got as far as normalizing the three text boxes (the form holds the new texts).
    bool normalized = false;
    /// When the form passed: the creation line (the table name is the form's normalized name).
    std::string command;

    bool passed() const { return message.empty() && !command.empty(); }
};

/// TableOptions: game type, points index, rack showing, gold members only.
net::TableOptions tableOptions(const TableForm& form);

/// StrToInt: an optional sign and decimal digits, nothing else, within the 32-bit signed range.
std::optional<int> parseInteger(std::string_view text);

/// The create action's checks. Normalizes the name and both password boxes in `form` (whatever
/// the outcome, once the points have passed), as the window then shows them.
TableFormCheck checkTableForm(TableForm& form);

}  // namespace zarn::lobby
