#pragma once
// The "İletişim" group at the bottom of the table window (GroupBox1): the chat transcript (rve1),
// the chat input (Edit1) with its smiley button (SpeedButton1) and warning switches (CheckBox4,
// CheckBox1), and the table's user list (ListBox1) with its menu (PopupMenu1).
// It shows the session's transcript and user list and is the session's chat input box; what it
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

#include "app/Session.h"
#include "chat/ChatInput.h"

namespace zarn::chat {
class TranscriptDocument;
}

namespace zarn::ui {

class ChatPanel final : public QGroupBox, private chat::ChatInputBox, private app::SessionObserver {
    Q_OBJECT
public:
    /// Placed on the table window's board at GroupBox1's design rectangle.
    ChatPanel(QWidget* board, app::Session& session);
    ~ChatPanel() override;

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

    /// Opens the chat link behind `url` (an address from rve1's anchorClicked).
    void rve1Jump(const QUrl& url);

signals:
    /// The smiley button was pressed; its rectangle in global coordinates.
    void smileyPickerWanted(const QRect& buttonOnScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ChatInputBox: Edit1 and CheckBox4 as SendChatText reads and writes them.
    std::string inputText() const override;
    void setInputText(std::string_view text) override;
    bool privateReplyWarningOn() const override { return CheckBox4->isChecked(); }
    void focusInput() override { Edit1->setFocus(); }

    // SessionObserver
    void chatLineArrived(std::string_view wholeLine) override { NameAlert(wholeLine); }
    void userListChanged(const app::UserListChange& change) override;

    void buildControls();
    void setEditText(const QString& text);
    std::string selectedName() const;
    void showUserMenu(const QPoint& viewportPos);

    app::Session& session_;
    std::unique_ptr<chat::TranscriptDocument> document_;
};

}  // namespace zarn::ui
