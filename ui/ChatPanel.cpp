// A first, plain version of the chat panel: the transcript as paragraphs of text and the user
// list as given. The full transcript (styles, smileys, links, private messages) replaces it.
#include "ui/ChatPanel.h"

#include <QScrollBar>

#include "app/Text1254.h"
#include "ui/Unit1.h"

namespace zarn::ui {

ChatPanel::ChatPanel(QWidget* board, Form1& table) : QGroupBox(QStringLiteral("İletişim"), board), table_(table) {
    setObjectName(QStringLiteral("GroupBox1"));
    setGeometry(8, 528, 984, 224);
    rve1 = new QTextBrowser(this);
    rve1->setObjectName(QStringLiteral("rve1"));
    rve1->setGeometry(8, 18, 760, 168);
    rve1->setOpenLinks(false);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 192, 730, 24);
    Edit1->setMaxLength(500);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(776, 18, 200, 198);
    ListBox1->setSortingEnabled(true);
}

ChatPanel::~ChatPanel() = default;

void ChatPanel::AddChatLine(std::string_view text) { rve1->append(app::fromWire(text).toHtmlEscaped()); }

void ChatPanel::AddNotice(std::string_view text, int style) {
    const QString escaped = app::fromWire(text).toHtmlEscaped();
    rve1->append(style == chat::kHeading ? QStringLiteral("<b style='color:blue'>%1</b>").arg(escaped) : escaped);
}

void ChatPanel::AddSeparator() { rve1->append(QStringLiteral("<hr/>")); }

void ChatPanel::ClearTranscript() { rve1->clear(); }

void ChatPanel::clearUserList() { ListBox1->clear(); }

void ChatPanel::setUserList(const std::vector<std::string>& entries) {
    ListBox1->clear();
    for (const auto& e : entries) {
        ListBox1->addItem(app::fromWire(e));
    }
}

void ChatPanel::removeUserEntries(std::string_view name) {
    const QString wanted = app::fromWire(name);
    for (int i = ListBox1->count() - 1; i >= 0; --i) {
        if (ListBox1->item(i)->text().section(QLatin1Char('('), 0, 0) == wanted) {
            delete ListBox1->takeItem(i);
        }
    }
}

void ChatPanel::clearChatRepeatMemory() {}
void ChatPanel::clearLastPrivateSender() {}

void ChatPanel::onChatLine(const net::ChatLine& m) { AddChatLine(m.text); }
void ChatPanel::onUserJoined(const net::UserJoined& m) { ListBox1->addItem(app::fromWire(m.entry)); }
void ChatPanel::onUserUpdated(const net::UserUpdated&) {}

}  // namespace zarn::ui
