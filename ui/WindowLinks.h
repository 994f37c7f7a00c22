#pragma once
// Which window opens which: the table window's "Oylama...", its own picture and its chat panel's
// smiley button open the vote window and the two pickers, and a chosen smiley goes into the chat
// input. The windows only announce these wishes as signals; this is the one place that connects
// them, so no window reaches into another.

namespace zarn::ui {

class Form1;
class Form4;
class Form6;
class Form7;

/// Connects the table window's wishes to the windows that answer them; any of them may be absent.
void linkTableWindows(Form1& table, Form4* smileyPicker, Form6* characterPicker, Form7* vote);

}  // namespace zarn::ui
