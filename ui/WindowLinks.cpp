/*
 * Connects the table window's requests to the pickers and the vote window, and carries a chosen
 * smiley back to the chat panel; a null window is skipped.
 */
#include "ui/WindowLinks.h"

#include "ui/ChatPanel.h"
#include "ui/Unit1.h"
#include "ui/Unit4.h"
#include "ui/Unit6.h"
#include "ui/Unit7.h"

namespace zarn::ui {

void linkTableWindows(Form1& table, Form4* smileyPicker, Form6* characterPicker, Form7* vote) {
    if (smileyPicker != nullptr) {
        QObject::connect(table.GroupBox1, &ChatPanel::smileyPickerWanted, smileyPicker, &Form4::showFor);
        QObject::connect(smileyPicker, &Form4::smileyChosen, table.GroupBox1, &ChatPanel::InsertSmiley);
    }
    if (characterPicker != nullptr) {
        // The picker is the context object, so the connection ends with it and the captured
        // pointer is not used afterwards.
        QObject::connect(&table, &Form1::characterPickerWanted, characterPicker,
                         [characterPicker](const QRect& picture) { characterPicker->Image17Click(picture); });
    }
    if (vote != nullptr) {
        QObject::connect(&table, &Form1::voteWindowWanted, vote, &Form7::BitBtn1Click);
    }
}

}  // namespace zarn::ui
