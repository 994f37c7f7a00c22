#pragma once
// The "İletişim" group at the bottom of the table window (GroupBox1): the chat transcript (rve1),
// the chat input (Edit1) with its smiley button, and the table's user list (ListBox1).
// It is the table window's TranscriptPort and handles the chat and user-list lines.

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>

#include <string>
#include <vector>

#include "chat/TranscriptPort.h"
#include "net/Dispatcher.h"

namespace zarn::ui {

class Form1;

class ChatPanel final : public QGroupBox, public chat::TranscriptPort, public net::MessageHandler {
    Q_OBJECT
public:
    /// Placed on the table window's board at GroupBox1's design rectangle.
    ChatPanel(QWidget* board, Form1& table);
    ~ChatPanel() override;

    // TranscriptPort (Windows-1254 text)
    void AddChatLine(std::string_view text) override;
    void AddNotice(std::string_view text, int style) override;
    void AddSeparator() override;
    void ClearTranscript() override;

    // The UserList
    void clearUserList();
    void setUserList(const std::vector<std::string>& entries);
    /// Removes every entry whose name part is `name` (a player who left the table).
    void removeUserEntries(std::string_view name);

    /// ChatRepeatMemory and LastPrivateSender, reset by joining a table and by SeatReply.
    void clearChatRepeatMemory();
    void clearLastPrivateSender();

    QTextBrowser* rve1 = nullptr;   // the transcript
    QLineEdit* Edit1 = nullptr;     // the chat input
    QListWidget* ListBox1 = nullptr;  // the user list

private:
    // MessageHandler: chat and user-list lines
    void onChatLine(const net::ChatLine& m) override;
    void onUserJoined(const net::UserJoined& m) override;
    void onUserUpdated(const net::UserUpdated& m) override;

    Form1& table_;
};

}  // namespace zarn::ui
