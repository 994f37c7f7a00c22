/*
 * Builds the chat group of the table window and connects it to the session in both directions.
 * Sending passes no text along: the session reads and writes the input line through the
 * ChatInputBox functions, while received lines and user list changes come in as observer calls.
 * The list box mirrors the session's user entries row for row, and a selected name is looked up by
 * row in those entries, so both must keep the same order. The session must outlive the panel,
 * whose destructor still calls it.
 */
#include "ui/ChatPanel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTextCursor>

#include "chat/ChatLineLayout.h"
#include "chat/Smileys.h"
#include "net/WebLinks.h"
#include "platform/Text1254.h"
#include "ui/chat/TranscriptDocument.h"

namespace zarn::ui {

namespace {

constexpr int kInputMaxLength = 500;  // what the user can type; the program may write more

// The position in the vector is the smiley's number, padded to two digits in the file name: 5
// loads smiley05.png. A picture that fails to load stays as a null image, so the later ones keep
// their numbers.
std::vector<QImage> loadSmileySet() {
    std::vector<QImage> pictures;
    for (int i = 0; i < chat::kSmileyCount; ++i) {
        pictures.emplace_back(QStringLiteral(":/smileys/smiley%1.png").arg(i, 2, 10, QLatin1Char('0')));
    }
    return pictures;
}

}  // namespace

ChatPanel::ChatPanel(QWidget* board, app::Session& session)
    : QGroupBox(QStringLiteral("İletişim"), board), session_(session) {
    setObjectName(QStringLiteral("GroupBox1"));
    setGeometry(8, 528, 984, 224);
    buildControls();

    // The document takes a reference to rve1, so buildControls() must have run. Observing starts
    // last, when the controls and the document that the callbacks rely on exist.
    document_ = std::make_unique<chat::TranscriptDocument>(*rve1, loadSmileySet());
    session_.bindTranscriptView(*document_);
    session_.bindChatInput(*this);
    session_.addObserver(*this);
}

// Undoes the constructor's registrations in reverse order while document_ is still alive.
// Afterwards document_ is destroyed as a member, before the QWidget base deletes the child rve1 it
// refers to.
ChatPanel::~ChatPanel() {
    session_.removeObserver(*this);
    session_.unbindChatInput(*this);
    session_.unbindTranscriptView(*document_);
}

void ChatPanel::buildControls() {
    rve1 = new QTextBrowser(this);
    rve1->setObjectName(QStringLiteral("rve1"));
    rve1->setGeometry(8, 20, 752, 140);
    // Left to itself the browser would load a clicked link in place of the transcript. With both
    // switches off it just emits anchorClicked, and rve1Jump decides what to open.
    rve1->setOpenLinks(false);
    rve1->setOpenExternalLinks(false);
    rve1->setContextMenuPolicy(Qt::NoContextMenu);
    rve1->setFocusPolicy(Qt::ClickFocus);
    // Mouse events of a scroll area arrive at its viewport, so the filter is installed there and
    // not on rve1 itself. The filter also uses ListBox1, which is created further down; that works
    // because no mouse event is delivered before construction ends.
    rve1->viewport()->installEventFilter(this);
    connect(rve1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { rve1Jump(url); });

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 166, 720, 26);
    Edit1->setMaxLength(kInputMaxLength);
    Edit1->setPlaceholderText(QStringLiteral("Mesajınızı yazıp Enter'a basın"));
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { SendChatText(); });
    // A text the program made longer than the limit may be shortened by the user, not lengthened.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Lowering the limit below the text's length would cut the text, so it waits until the
        // text fits. After a program text of 620 characters the limit stays 620 until the text is
        // down to 500, then returns to 500.
        if (text.size() <= kInputMaxLength && Edit1->maxLength() != kInputMaxLength) {
            Edit1->setMaxLength(kInputMaxLength);
        }
    });

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(732, 166, 28, 26);
    SpeedButton1->setIcon(QIcon(QStringLiteral(":/smileys/smiley20.png")));
    SpeedButton1->setIconSize(QSize(20, 20));
    SpeedButton1->setToolTip(QStringLiteral("Gülücük ekle"));
    // Without focus of its own, the button leaves the keyboard in the input line when clicked; the
    // check boxes below do the same.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        emit smileyPickerWanted(QRect(SpeedButton1->mapToGlobal(QPoint(0, 0)), SpeedButton1->size()));
    });

    CheckBox4 =
        new QCheckBox(QStringLiteral("Özelden gelen mesaja yanıtı masaya yazmaya çalışırsam uyar"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox4->setGeometry(8, 198, 404, 18);
    CheckBox4->setChecked(true);
    CheckBox4->setFocusPolicy(Qt::NoFocus);
    CheckBox1 = new QCheckBox(QStringLiteral("Konuşmalarda ismim geçerse penceremi uyar"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(420, 198, 340, 18);
    CheckBox1->setChecked(true);
    CheckBox1->setFocusPolicy(Qt::NoFocus);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(768, 20, 208, 196);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setContextMenuPolicy(Qt::PreventContextMenu);
    ListBox1->setFocusPolicy(Qt::ClickFocus);
    ListBox1->viewport()->installEventFilter(this);
    // The item argument is not needed: the click has already made its row current, and
    // selectedName() reads the current row.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { session_.friends().ShowProfile(selectedName()); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ProfiliniGster1 = PopupMenu1->addAction(QStringLiteral("Profilini Göster"));
    ProfiliniGster1->setObjectName(QStringLiteral("ProfiliniGster1"));
    PopupMenu1->setDefaultAction(ProfiliniGster1);
    ArkadaListemeEkle1 = PopupMenu1->addAction(QStringLiteral("Arkadaş Listeme Ekle"));
    ArkadaListemeEkle1->setObjectName(QStringLiteral("ArkadaListemeEkle1"));
    zelMesajAt1 = PopupMenu1->addAction(QStringLiteral("Özel Mesaj At"));
    zelMesajAt1->setObjectName(QStringLiteral("zelMesajAt1"));
    connect(ProfiliniGster1, &QAction::triggered, this, [this] {
        // popup() does not block, so the list may be cleared while the menu is open. Without this
        // test an empty name would be passed on.
        if (ListBox1->currentItem() != nullptr) {
            session_.friends().ShowProfile(selectedName());
        }
    });
    connect(ArkadaListemeEkle1, &QAction::triggered, this, [this] {
        if (ListBox1->currentItem() != nullptr) {
            session_.friends().AddFriend(selectedName());
        }
    });
    connect(zelMesajAt1, &QAction::triggered, this, [this] { zelMesajAt1Click(); });

    setStyleSheet(QStringLiteral(
        "QTextBrowser#rve1 { background: #fdfcf7; border: 1px solid #8a7440; border-radius: 4px; }"
        "QLineEdit#Edit1 { background: #fffef9; color: #111; border: 1px solid #8a7440; border-radius: 4px;"
        "  padding: 1px 6px; font-family: Arial, 'Liberation Sans', sans-serif; font-size: 13px; }"
        "QLineEdit#Edit1:focus { border: 1px solid #e8b53a; }"
        "QToolButton#SpeedButton1 { background: #fdfcf7; border: 1px solid #8a7440; border-radius: 4px; }"
        "QToolButton#SpeedButton1:hover { background: #fff1bf; }"
        "QListWidget#ListBox1 { background: #fdfcf7; color: #14210f; border: 1px solid #8a7440;"
        "  border-radius: 4px; font-family: Arial, 'Liberation Sans', sans-serif; font-size: 12px; padding: "
        "2px; }"
        "QListWidget#ListBox1::item { padding: 1px 4px; }"
        "QListWidget#ListBox1::item:selected { background: #0a7a2e; color: #ffffff; }"));
}

// ---------------------------------------------------------------------------------------------
// The transcript
// ---------------------------------------------------------------------------------------------

void ChatPanel::rve1Jump(const QUrl& url) {
    // The document maps the clicked address back to the link's text; if it knows none, nothing
    // opens. The address to open is built from that text and the configured base address, not from
    // the clicked url.
    if (const auto text = document_->linkText(url)) {
        session_.browser().openUrl(net::chatLinkAddress(session_.settings().webBaseAddress(), *text));
    }
}

void ChatPanel::NameAlert(std::string_view wholeLine) {
    if (CheckBox1->isChecked() && chat::nameAlertWanted(wholeLine, session_.OwnUserName())) {
        session_.requestAttention();
    }
}

// ---------------------------------------------------------------------------------------------
// The chat input
// ---------------------------------------------------------------------------------------------

void ChatPanel::setEditText(const QString& text) {
    // Text the program writes is not cut to what the user may type.
    Edit1->setMaxLength(std::max<int>(kInputMaxLength, static_cast<int>(text.size())));
    // The limit has to be raised before this call, because setText() cuts text to the current
    // maximum length.
    Edit1->setText(text);
    Edit1->end(false);
}

std::string ChatPanel::inputText() const {
    // The session handles text in its wire form and Edit1 holds a QString, so this function and
    // setInputText() convert at the border.
    return platform::toWire(Edit1->text());
}

void ChatPanel::setInputText(std::string_view text) {
    setEditText(platform::fromWire(text));
}

void ChatPanel::SendChatText() {
    session_.SendChatText();
}

void ChatPanel::InsertSmiley(const QString& code) {
    // The code goes at the end, wherever the cursor stands. Going through setEditText() keeps it
    // whole near the limit: 498 characters plus a two-character code and the blank make 501, and
    // the limit becomes 501.
    setEditText(Edit1->text() + code + QLatin1Char(' '));
    Edit1->setFocus();
}

void ChatPanel::zelMesajAt1Click() {
    if (ListBox1->currentItem() == nullptr) {
        return;
    }
    // Replaces whatever was typed, unlike InsertSmiley(), which appends. For the name Ali the
    // input becomes "Ali: " with the cursor at the end.
    setEditText(platform::fromWire(selectedName()) + QStringLiteral(": "));
    Edit1->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The user list
// ---------------------------------------------------------------------------------------------

std::string ChatPanel::selectedName() const {
    const auto& entries = session_.users().entries();
    const int row = ListBox1->currentRow();
    // The current row is -1 when nothing is selected. The upper bound covers a moment when the
    // session's list is already shorter than the box. Both cases give an empty name.
    if (row < 0 || row >= static_cast<int>(entries.size())) {
        return {};
    }
    return std::string(chat::entryNamePart(entries[static_cast<std::size_t>(row)]));
}

void ChatPanel::userListChanged(const app::UserListChange& change) {
    // Rows change one at a time, so the selection stays on its entry.
    const auto& entries = session_.users().entries();
    // The session's entries already hold the new state when this is called, so the row of an added
    // or changed entry indexes the new list.
    switch (change.kind) {
        case app::UserListChange::Kind::Reset:
            ListBox1->clear();
            for (const std::string& entry : entries) {
                ListBox1->addItem(platform::fromWire(entry));
            }
            return;
        case app::UserListChange::Kind::Added:
            ListBox1->insertItem(static_cast<int>(change.row), platform::fromWire(entries[change.row]));
            return;
        case app::UserListChange::Kind::Changed:
            // item() returns null for a row the box does not have, so this relies on earlier
            // changes having been applied one by one and in order.
            ListBox1->item(static_cast<int>(change.row))->setText(platform::fromWire(entries[change.row]));
            return;
        case app::UserListChange::Kind::Removed:
            // Each removal moves the rows below it up, so the rows must come highest first or
            // already allow for earlier removals: to drop rows 2 and 5, either 5 then 2, or 2 then
            // 4. takeItem() hands over ownership, hence the delete.
            for (const std::size_t row : change.removedRows) {
                delete ListBox1->takeItem(static_cast<int>(row));
            }
            return;
    }
}

void ChatPanel::showUserMenu(const QPoint& viewportPos) {
    // Only over an entry: the space below the last one opens nothing.
    QListWidgetItem* item = ListBox1->itemAt(viewportPos);
    if (item == nullptr) {
        return;
    }
    // The menu actions work on the current row, so the entry under the mouse must become current
    // before the menu opens.
    ListBox1->setCurrentItem(item);
    PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(viewportPos));
}

bool ChatPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            if (watched == ListBox1->viewport()) {
                showUserMenu(mouse->position().toPoint());
                // Returning true keeps the press from the list, so a right-click below the last
                // entry leaves the selection as it was.
                return true;
            }
            if (watched == rve1->viewport()) {
                // A right-click clears the selection in the transcript.
                QTextCursor cursor = rve1->textCursor();
                // textCursor() returns a copy, so the cleared cursor has to be set back to take
                // effect.
                cursor.clearSelection();
                rve1->setTextCursor(cursor);
                return true;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace zarn::ui
