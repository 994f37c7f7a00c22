#pragma once
// The "İletişim" group at the bottom of the table window (GroupBox1): the chat transcript (rve1),
// the chat input (Edit1) with its smiley button (SpeedButton1) and warning switches (CheckBox4,
// CheckBox1), and the table's user list (ListBox1) with its menu (PopupMenu1).
// It is the table window's TranscriptPort and handles the chat and user-list lines; what it
// shows is decided by the chat logic in chat/.

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextBrowser>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Ports.h"
#include "app/QtPorts.h"
#include "chat/ChatInput.h"
#include "chat/ChatTranscript.h"
#include "chat/TranscriptPort.h"
#include "chat/UserList.h"
#include "net/Dispatcher.h"

namespace zarn::chat {
class TranscriptDocument;
}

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
    /// One run of text with its smiley codes turned into pictures, in the current paragraph.
    void AddSmileyText(std::string_view text, int style);

    // The UserList
    void clearUserList();
    void setUserList(const std::vector<std::string>& entries);
    /// Removes every entry whose name part is `name` (a player who left the table).
    void removeUserEntries(std::string_view name);
    const chat::UserList& userList() const { return users_; }

    /// ChatRepeatMemory and LastPrivateSender, reset by joining a table and by SeatReply.
    void clearChatRepeatMemory();
    void clearLastPrivateSender();
    const std::string& LastPrivateSender() const { return transcript_->LastPrivateSender(); }
    const chat::ChatRepeatMemory& chatRepeatMemory() const { return input_->repeatMemory(); }

    /// Enter in Edit1.
    void SendChatText();
    /// A smiley picker button: its code and a blank go after the input's text.
    void InsertSmiley(const QString& code);
    /// "Özel Mesaj At": the selected user's name and ": " go into the input.
    void zelMesajAt1Click();
    /// NameAlert for a whole received chat line.
    void NameAlert(std::string_view wholeLine);

    QTextBrowser* rve1 = nullptr;         // the transcript
    QLineEdit* Edit1 = nullptr;           // the chat input
    QToolButton* SpeedButton1 = nullptr;  // opens the smiley picker
    QCheckBox* CheckBox4 = nullptr;   // "Özelden gelen mesaja yanıtı masaya yazmaya çalışırsam uyar"
    QCheckBox* CheckBox1 = nullptr;   // "Konuşmalarda ismim geçerse penceremi uyar"
    QListWidget* ListBox1 = nullptr;  // the user list
    QMenu* PopupMenu1 = nullptr;      // the user list's right-click menu
    QAction* ProfiliniGster1 = nullptr;     // "Profilini Göster" (default item)
    QAction* ArkadaListemeEkle1 = nullptr;  // "Arkadaş Listeme Ekle"
    QAction* zelMesajAt1 = nullptr;         // "Özel Mesaj At"

    /// The friend operations of the user list's menu; they get the entry's name part
    /// (Windows-1254). "Profilini Göster" also runs on a double-click.
    std::function<void(const std::string& name)> onAddFriend;
    std::function<void(const std::string& name)> onShowProfile;
    /// Shows the smiley picker for the smiley button (its rectangle in global coordinates).
    std::function<void(const QRect& buttonOnScreen)> showSmileyPicker;
    /// SendCommand; by default the table window's connection. Tests record here.
    std::function<bool(const std::string& line)> sendCommand;
    /// Brings the program's window to the front (the name alert).
    std::function<void()> bringToFront;
    /// Where chat links open; the desktop's browser (http and https only) by default.
    void setBrowser(app::BrowserPort* browser) { browser_ = browser != nullptr ? browser : &desktopBrowser_; }

    /// Opens the chat link behind `url` (an address from rve1's anchorClicked).
    void rve1Jump(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MessageHandler: chat and user-list lines, and the seat answer that ends a private exchange
    void onChatLine(const net::ChatLine& m) override;
    void onUserJoined(const net::UserJoined& m) override;
    void onUserUpdated(const net::UserUpdated& m) override;
    void onSeatReply(const net::SeatReply& m) override;
    void onTableFull(const net::TableFull& m) override;

    class InputHost;

    void buildControls();
    void setEditText(const QString& text);
    std::string selectedName() const;
    void showUserMenu(const QPoint& viewportPos);

    Form1& table_;
    std::unique_ptr<chat::TranscriptDocument> document_;
    std::unique_ptr<chat::ChatTranscript> transcript_;
    std::unique_ptr<InputHost> inputHost_;
    std::unique_ptr<chat::ChatInput> input_;
    chat::UserList users_;
    app::QtBrowser desktopBrowser_;
    app::BrowserPort* browser_ = &desktopBrowser_;
};

}  // namespace zarn::ui
