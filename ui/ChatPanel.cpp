#include "ui/ChatPanel.h"

#include <QContextMenuEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTime>

#include "app/Text1254.h"
#include "chat/ChatLineLayout.h"
#include "chat/Smileys.h"
#include "chat/TranscriptDocument.h"
#include "chat/WebLinks.h"
#include "net/Protocol.h"
#include "ui/Unit1.h"

namespace zarn::ui {

namespace {

constexpr int kInputMaxLength = 500;  // what the user can type; the program may write more

// The locale's long time format without its time zone: hours, minutes and seconds.
QString longTimeFormat() {
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (!quoted && c == QLatin1Char('t')) {
            continue;
        }
        out.append(c);
    }
    return out.trimmed();
}

std::vector<QImage> loadSmileySet() {
    std::vector<QImage> pictures;
    for (int i = 0; i < chat::kSmileyCount; ++i) {
        pictures.emplace_back(QStringLiteral(":/smileys/smiley%1.png").arg(i, 2, 10, QLatin1Char('0')));
    }
    return pictures;
}

}  // namespace

// The chat input as SendChatText sees it: Edit1, CheckBox4 and the connection.
class ChatPanel::InputHost final : public chat::ChatInputHost {
public:
    explicit InputHost(ChatPanel& panel) : panel_(panel) {}
    std::string inputText() const override { return app::toWire(panel_.Edit1->text()); }
    void setInputText(std::string_view text) override { panel_.setEditText(app::fromWire(text)); }
    bool privateReplyWarningOn() const override { return panel_.CheckBox4->isChecked(); }
    bool sendCommand(const std::string& line) override {
        return panel_.sendCommand ? panel_.sendCommand(line) : false;
    }
    void focusInput() override { panel_.Edit1->setFocus(); }

private:
    ChatPanel& panel_;
};

ChatPanel::ChatPanel(QWidget* board, Form1& table)
    : QGroupBox(QStringLiteral("İletişim"), board), table_(table) {
    setObjectName(QStringLiteral("GroupBox1"));
    setGeometry(8, 528, 984, 224);
    buildControls();

    document_ = std::make_unique<chat::TranscriptDocument>(*rve1, loadSmileySet());
    transcript_ = std::make_unique<chat::ChatTranscript>(
        *document_, [this] { return table_.OwnUserName(); },
        [] { return app::toWire(QLocale::system().toString(QTime::currentTime(), longTimeFormat())); });
    inputHost_ = std::make_unique<InputHost>(*this);
    input_ = std::make_unique<chat::ChatInput>(*inputHost_, table_.prompts(), *transcript_);

    sendCommand = [this](const std::string& line) { return table_.session().channel().sendCommand(line); };
    bringToFront = [this] { table_.bringToFront(); };
}

ChatPanel::~ChatPanel() = default;

void ChatPanel::buildControls() {
    rve1 = new QTextBrowser(this);
    rve1->setObjectName(QStringLiteral("rve1"));
    rve1->setGeometry(8, 20, 752, 140);
    rve1->setOpenLinks(false);
    rve1->setOpenExternalLinks(false);
    rve1->setContextMenuPolicy(Qt::NoContextMenu);
    rve1->setFocusPolicy(Qt::ClickFocus);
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
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (showSmileyPicker) {
            showSmileyPicker(QRect(SpeedButton1->mapToGlobal(QPoint(0, 0)), SpeedButton1->size()));
        }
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
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (onShowProfile) {
            onShowProfile(selectedName());
        }
    });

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
        if (onShowProfile && ListBox1->currentItem() != nullptr) {
            onShowProfile(selectedName());
        }
    });
    connect(ArkadaListemeEkle1, &QAction::triggered, this, [this] {
        if (onAddFriend && ListBox1->currentItem() != nullptr) {
            onAddFriend(selectedName());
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

void ChatPanel::AddChatLine(std::string_view text) {
    transcript_->AddChatLine(text);
}

void ChatPanel::AddNotice(std::string_view text, int style) {
    transcript_->AddNotice(text, style);
}

void ChatPanel::AddSeparator() {
    transcript_->AddSeparator();
}

void ChatPanel::ClearTranscript() {
    transcript_->ClearTranscript();
}

void ChatPanel::AddSmileyText(std::string_view text, int style) {
    transcript_->AddSmileyText(text, style);
}

void ChatPanel::rve1Jump(const QUrl& url) {
    if (const auto text = document_->linkText(url)) {
        browser_->openUrl(chat::chatLinkAddress(table_.settings().webBaseAddress(), *text));
    }
}

void ChatPanel::NameAlert(std::string_view wholeLine) {
    if (CheckBox1->isChecked() && chat::nameAlertWanted(wholeLine, table_.OwnUserName()) && bringToFront) {
        bringToFront();
    }
}

void ChatPanel::onChatLine(const net::ChatLine& m) {
    AddChatLine(m.text);
    NameAlert(m.line);
}

void ChatPanel::onSeatReply(const net::SeatReply&) {
    clearLastPrivateSender();
}

void ChatPanel::onTableFull(const net::TableFull&) {
    clearLastPrivateSender();
}

void ChatPanel::clearLastPrivateSender() {
    transcript_->clearLastPrivateSender();
}

// ---------------------------------------------------------------------------------------------
// The chat input
// ---------------------------------------------------------------------------------------------

void ChatPanel::setEditText(const QString& text) {
    // Text the program writes is not cut to what the user may type.
    Edit1->setMaxLength(std::max<int>(kInputMaxLength, static_cast<int>(text.size())));
    Edit1->setText(text);
    Edit1->end(false);
}

void ChatPanel::SendChatText() {
    input_->SendChatText();
}

void ChatPanel::clearChatRepeatMemory() {
    input_->repeatMemory().clear();
}

void ChatPanel::InsertSmiley(const QString& code) {
    setEditText(Edit1->text() + code + QLatin1Char(' '));
    Edit1->setFocus();
}

void ChatPanel::zelMesajAt1Click() {
    if (ListBox1->currentItem() == nullptr) {
        return;
    }
    setEditText(app::fromWire(selectedName()) + QStringLiteral(": "));
    Edit1->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The user list
// ---------------------------------------------------------------------------------------------

std::string ChatPanel::selectedName() const {
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= static_cast<int>(users_.entries().size())) {
        return {};
    }
    return std::string(chat::entryNamePart(users_.entries()[static_cast<std::size_t>(row)]));
}

void ChatPanel::clearUserList() {
    users_.clear();
    ListBox1->clear();
}

void ChatPanel::setUserList(const std::vector<std::string>& entries) {
    users_.assign(entries);
    ListBox1->clear();
    for (const std::string& entry : users_.entries()) {
        ListBox1->addItem(app::fromWire(entry));
    }
}

void ChatPanel::removeUserEntries(std::string_view name) {
    for (const std::size_t row : users_.remove(name)) {
        delete ListBox1->takeItem(static_cast<int>(row));
    }
}

void ChatPanel::onUserJoined(const net::UserJoined& m) {
    const std::size_t row = users_.add(m.entry);
    ListBox1->insertItem(static_cast<int>(row), app::fromWire(m.entry));
}

void ChatPanel::onUserUpdated(const net::UserUpdated& m) {
    if (const auto row = users_.update(m.name, m.figure)) {
        ListBox1->item(static_cast<int>(*row))->setText(app::fromWire(users_.entries()[*row]));
    }
}

void ChatPanel::showUserMenu(const QPoint& viewportPos) {
    // Only over an entry: the space below the last one opens nothing.
    QListWidgetItem* item = ListBox1->itemAt(viewportPos);
    if (item == nullptr) {
        return;
    }
    ListBox1->setCurrentItem(item);
    PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(viewportPos));
}

bool ChatPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            if (watched == ListBox1->viewport()) {
                showUserMenu(mouse->position().toPoint());
                return true;
            }
            if (watched == rve1->viewport()) {
                // A right-click clears the selection in the transcript.
                QTextCursor cursor = rve1->textCursor();
                cursor.clearSelection();
                rve1->setTextCursor(cursor);
                return true;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace zarn::ui
