/*
 * Runs the lobby, a modal dialog with a list of tables to join, a form for creating a table and a
 * list of friends. The constructor builds the three groups first and then ties Enter to their
 * actions, since that step needs the finished controls. Handlers read the controls, convert text
 * to wire encoding and call the session's lobby or friends object; showTables and showFriends copy
 * the resulting lines into the list boxes, and a later click finds its line again by row number.
 * The window refuses to close until allowLobbyClose_ is set, either by entering a table or by
 * leaving the program.
 */
#include "ui/Unit3.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QTimer>

#include <utility>

#include "lobby/TableList.h"
#include "platform/Text1254.h"
#include "ui/Widgets.h"

namespace zarn::ui {

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint at) {
    return makeLabel(parent, QString::fromLatin1(name), text, at);
}

// A control of type W with its design name and rectangle; `args` go to its constructor first.
template <class W, class... Args>
W* placed(QWidget* parent, const char* name, QRect at, Args&&... args) {
    // The extra arguments go before the parent, as Qt's constructors expect:
    // placed<QCheckBox>(parent, name, at, caption) runs new QCheckBox(caption, parent). The parent
    // then owns the control and deletes it.
    auto* control = new W(std::forward<Args>(args)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(at);
    return control;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, QRect at) {
    return placed<QCheckBox>(parent, name, at, caption);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption, QRect at) {
    return placed<QRadioButton>(parent, name, at, caption);
}

// 32767 is QLineEdit's own default limit, so leaving out maxLength gives an ordinary Qt box.
QLineEdit* edit(QWidget* parent, const char* name, QRect at, int maxLength = 32767) {
    auto* box = placed<QLineEdit>(parent, name, at);
    box->setMaxLength(maxLength);
    return box;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& caption, QRect at) {
    return placed<QGroupBox>(parent, name, at, caption);
}

void fill(QListWidget* list, const std::vector<std::string>& lines) {
    // The list is rebuilt from nothing and in order, so row n shows lines[n]; the click handlers
    // rely on this. The user's selection is lost with the old items.
    list->clear();
    for (const std::string& line : lines) {
        list->addItem(platform::fromWire(line));
    }
}

// The selected row of a single-selection list, or -1 when no line is selected.
int selectedRow(const QListWidget* list) {
    // The current item alone is not enough: after Ctrl and a click deselect a line it can still be
    // current, and acting on it would surprise the user.
    const QListWidgetItem* item = list->currentItem();
    return item != nullptr && item->isSelected() ? list->row(item) : -1;
}

}  // namespace

Form3::Form3(app::Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Zarn Okey - Masaya Katıl Veya Arkadaşlarına Gözat"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(624, 663);
    // Sky blue, and small print, so that every caption fits the place its control has.
    setStyleSheet(QStringLiteral("QDialog#Form3 { background: #a6caf0; } QWidget { font-size: 11px; }"));

    buildTableList();
    buildCreation();
    buildFriends();
    BitBtn3 = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Oyunu Kapat"), {496, 626, 120, 29});
    connect(BitBtn3, &QPushButton::clicked, this, &Form3::BitBtn3Click);

    // Keyboard: Enter in the creation box creates the table; Enter on a line of either list does
    // what a double click does. Tab follows the columns from top to bottom, as the controls were
    // created; arrow keys move between the radio buttons of a group.
    for (QWidget* control : std::initializer_list<QWidget*>{Edit1, ComboBox2, ComboBox1, CheckBox2, CheckBox4,
                                                            Edit5, CheckBox3, CheckBox1, Edit2, Edit3}) {
        enterRuns(control, [this] {
            // Enter bypasses the button itself, so its enabled state is tested here; otherwise a
            // table could be requested while setBusy has the button disabled.
            if (BitBtn2->isEnabled()) {
                BitBtn2Click();
            }
        });
    }
    // No test is needed for the lists: their handlers return without acting when no line is
    // selected.
    enterRuns(ListBox1, [this] { BitBtn4Click(); });
    enterRuns(ListBox2, [this] { MasasnaOtur1Click(); });
    // Registered once the controls exist, so that session calls find the lists and buttons in
    // place.
    session_.addObserver(*this);
}

Form3::~Form3() {
    session_.removeObserver(*this);
}

void Form3::lobbyWanted() {
    // The lobby is modal; it opens once the current handler has returned.
    QTimer::singleShot(0, this, [this] {
        // Both conditions are tested when the timer fires, not when the lobby was requested, as
        // the connection may have gone meanwhile. If two requests are queued, the first opens the
        // window and the second, running inside its exec(), finds it visible and does nothing.
        if (!isVisible() && session_.connected()) {
            exec();
        }
    });
}

void Form3::tableEntered() {
    // EnterTable, step 10: the table window has taken over; the lobby closes.
    allowLobbyClose_ = true;
    accept();
}

// Stores the action under the control's pointer for eventFilter, which stops at the first match; a
// second entry for the same control would therefore not run.
void Form3::enterRuns(QWidget* control, std::function<void()> action) {
    control->installEventFilter(this);
    enterActions_.emplace_back(control, std::move(action));
}

void Form3::buildTableList() {
    GroupBox1 = group(this, "GroupBox1", QStringLiteral("Bu Masalardan Birine Katıl"), {8, 8, 308, 608});
    GroupBox2 = group(GroupBox1, "GroupBox2", QStringLiteral("Listeleme Türü"), {8, 20, 292, 168});
    CheckBox5 = checkBox(GroupBox2, "CheckBox5", QStringLiteral("Sadece puanımın yettiği masaları göster"),
                         {10, 22, 276, 17});
    CheckBox5->setChecked(true);
    // These names pair by index with kinds_ and lobby::kListingKinds, and they are not in numeric
    // order. Index 2, for example, makes RadioButton7 with the third caption, its top at 48 + 24 *
    // 2 = 96. A change of order must be made in both tables and in the assignments below.
    const std::array<const char*, 5> names{"RadioButton1", "RadioButton2", "RadioButton7", "RadioButton3",
                                           "RadioButton6"};
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        kinds_[i] = radio(GroupBox2, names[i], QString::fromUtf8(lobby::kListingKinds[i].caption),
                          {10, 48 + 24 * static_cast<int>(i), 224, 17});
        connect(kinds_[i], &QRadioButton::clicked, this, [this, i] { kindChosen(kinds_[i]); });
    }
    RadioButton1 = kinds_[0];
    RadioButton2 = kinds_[1];
    RadioButton7 = kinds_[2];
    RadioButton3 = kinds_[3];
    RadioButton6 = kinds_[4];
    RadioButton1->setChecked(true);
    BitBtn1 = makeButton(GroupBox2, QStringLiteral("BitBtn1"), QStringLiteral("Listele"), {234, 0, 52, 25});
    // setChecked emits no clicked signal, so the first placement is done by hand, after BitBtn1
    // has been created. RadioButton1 has its top at 48, which moves the button from 0 to 43.
    kindChosen(RadioButton1);
    connect(BitBtn1, &QPushButton::clicked, this, &Form3::BitBtn1Click);

    label(GroupBox1, "Label4", QStringLiteral("Süz:"), {10, 203});
    Edit4 = edit(GroupBox1, "Edit4", {42, 200, 258, 21}, 23);
    // Edit4 is not registered through enterRuns; eventFilter tests for it by name before it
    // searches the list.
    Edit4->installEventFilter(this);

    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 228, 292, 334);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { BitBtn4Click(); });

    BitBtn4 = makeButton(GroupBox1, QStringLiteral("BitBtn4"), QStringLiteral("Seçtiğim Masaya Otur"),
                         {8, 570, 292, 29});
    connect(BitBtn4, &QPushButton::clicked, this, &Form3::BitBtn4Click);
}

void Form3::buildCreation() {
    GroupBox3 = group(this, "GroupBox3", QStringLiteral("Veya Kendi Masanızı Oluşturun"), {324, 8, 292, 282});
    label(GroupBox3, "Label1", QStringLiteral("Masamın Adı:"), {10, 27});
    Edit1 = edit(GroupBox3, "Edit1", {116, 24, 166, 21}, 23);
    label(GroupBox3, "Label2", QStringLiteral("Kaçtan Düşülecek:"), {10, 55});
    ComboBox2 = new QComboBox(GroupBox3);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(116, 52, 50, 22);
    // BitBtn2Click passes the chosen position, not the number shown, so the order of these items
    // is part of what TableForm means: "21" travels as pointsIndex 3. The starting choice is index
    // 1, "7".
    ComboBox2->addItems(
        {QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("11"), QStringLiteral("21")});
    ComboBox2->setCurrentIndex(1);
    label(GroupBox3, "Label3", QStringLiteral("Tür:"), {176, 55});
    ComboBox1 = new QComboBox(GroupBox3);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(200, 52, 82, 22);
    // The position is what travels here too: "Puanlı" is gameTypeIndex 0 and "Eşli" is 1.
    ComboBox1->addItems({QStringLiteral("Puanlı"), QStringLiteral("Eşli")});
    ComboBox1->setCurrentIndex(0);

    CheckBox2 = checkBox(GroupBox3, "CheckBox2",
                         QStringLiteral("Eşler birbirlerine ıstakalarını gösterebilsin"), {10, 82, 272, 17});
    CheckBox4 = checkBox(GroupBox3, "CheckBox4", QStringLiteral("En az"), {10, 106, 58, 17});
    Edit5 = edit(GroupBox3, "Edit5", {70, 104, 50, 21});
    label(GroupBox3, "Label7", QStringLiteral("puana sahip olanlar girebilsin"), {126, 107});
    CheckBox3 = checkBox(GroupBox3, "CheckBox3", QStringLiteral("Sadece \"Gold Üyeler\" girebilsin"),
                         {10, 130, 272, 17});
    CheckBox3->setToolTip(QStringLiteral("Gold üye değilseniz bu seçenek önemsenmez."));
    CheckBox1 = checkBox(GroupBox3, "CheckBox1", QStringLiteral("Masaya parola koy"), {10, 154, 272, 17});
    connect(CheckBox1, &QCheckBox::toggled, this, &Form3::CheckBox1Click);

    Label5 = label(GroupBox3, "Label5", QStringLiteral("Parola:"), {10, 181});
    Edit2 = edit(GroupBox3, "Edit2", {116, 178, 166, 21}, 23);
    Label6 = label(GroupBox3, "Label6", QStringLiteral("Parola Tekrar:"), {10, 208});
    Edit3 = edit(GroupBox3, "Edit3", {116, 205, 166, 21}, 23);
    for (QLineEdit* box : {Edit2, Edit3}) {
        box->setEchoMode(QLineEdit::Password);
    }
    // The box starts unticked and has sent no toggled signal, so this call disables the password
    // fields at the start. It has to come after the two labels and two boxes have been created.
    CheckBox1Click();

    BitBtn2 = makeButton(GroupBox3, QStringLiteral("BitBtn2"), QStringLiteral("Masayı Oluştur Ve Otur"),
                         {10, 238, 272, 29});
    connect(BitBtn2, &QPushButton::clicked, this, &Form3::BitBtn2Click);
}

void Form3::buildFriends() {
    GroupBox4 = group(this, "GroupBox4", QStringLiteral("Arkadaşlarım Ne Alemde?"), {324, 298, 292, 318});
    GroupBox5 = group(GroupBox4, "GroupBox5", QStringLiteral("Listeleme Türü"), {8, 20, 276, 70});
    RadioButton4 = radio(GroupBox5, "RadioButton4", QStringLiteral("Tümünü listele"), {10, 22, 202, 17});
    RadioButton5 = radio(GroupBox5, "RadioButton5", QStringLiteral("Şu an masalarda olanları listele"),
                         {10, 44, 202, 17});
    RadioButton4->setChecked(true);
    BitBtn5 = makeButton(GroupBox5, QStringLiteral("BitBtn5"), QStringLiteral("Listele"), {214, 26, 54, 25});
    connect(BitBtn5, &QPushButton::clicked, this, &Form3::BitBtn5Click);

    ListBox2 = new QListWidget(GroupBox4);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setGeometry(8, 96, 276, 212);
    ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox2->setToolTip(QStringLiteral("Kullanıcılara sağ tıklayarak işlem yapabilirsiniz"));
    // With this policy the list emits customContextMenuRequested, which the handler below turns
    // into the popup menu.
    ListBox2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { MasasnaOtur1Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MasasnaOtur1 = PopupMenu1->addAction(QStringLiteral("Masasına Otur"), this, &Form3::MasasnaOtur1Click);
    ArkadaListemdenSil1 = PopupMenu1->addAction(QStringLiteral("Arkadaş Listemden Sil"), this,
                                                &Form3::ArkadaListemdenSil1Click);
    ProfiliniGster1 =
        PopupMenu1->addAction(QStringLiteral("Profilini Göster"), this, &Form3::ProfiliniGster1Click);
    // The default entry is the one that a double click on the line runs as well.
    PopupMenu1->setDefaultAction(MasasnaOtur1);
    // The menu opens only over a line, which then becomes the selection.
    connect(ListBox2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = ListBox2->itemAt(at);
        if (item == nullptr) {
            return;
        }
        // The menu's handlers take the friend from the selection, not from the clicked point, so
        // the line must be selected before the menu opens.
        ListBox2->setCurrentItem(item);
        item->setSelected(true);
        // For a scrolling list the reported point is in viewport coordinates, which itemAt expects
        // too; mapping from the list itself would shift the menu by the frame.
        PopupMenu1->popup(ListBox2->viewport()->mapToGlobal(at));
    });
}

void Form3::showEvent(QShowEvent* e) {
    // Reset at each showing, or a lobby reopened after a table had been entered could be closed
    // from its frame.
    allowLobbyClose_ = false;
    QDialog::showEvent(e);
    // Where the user left it last; centred the first time.
    if (!restoreWindowPlace(*this, session_.settings(), app::RememberedWindow::Lobby)) {
        centreOnScreen(*this);
    }
}

void Form3::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // Accepting and rejecting both end in a hide, so one store here serves both.
    storeWindowPlace(*this, session_.settings(), app::RememberedWindow::Lobby);
}

void Form3::closeEvent(QCloseEvent* e) {
    // The frame's close box does nothing until a table is entered.
    if (!allowLobbyClose_) {
        e->ignore();
        return;
    }
    // QDialog::closeEvent goes on to call reject(), which tests the same flag; opening only one of
    // the two would still keep the window up.
    QDialog::closeEvent(e);
}

// Escape reaches the dialog as reject() without a close event, so the closeEvent test alone would
// not hold it.
void Form3::reject() {
    if (allowLobbyClose_) {
        QDialog::reject();
    }
}

bool Form3::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == Edit4) {
                Edit4Enter();
                return true;
            }
            // A match swallows the key even if its action did nothing, which keeps Enter from
            // going on to QDialog and its default button.
            for (const auto& [control, action] : enterActions_) {
                if (watched == control) {
                    action();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Form3::kindChosen(QRadioButton* kind) {
    // "Listele" stands beside the chosen kind: its top 5 pixels above the radio button's.
    BitBtn1->move(BitBtn1->x(), kind->y() - 5);
}

void Form3::setBusy(bool busy) {
    // Joining the selected table and leaving the program stay possible while busy. Disabling
    // BitBtn2 also blocks Enter in the creation form, whose action tests that button.
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn5}) {
        b->setEnabled(!busy);
    }
}

void Form3::showTables() {
    fill(ListBox1, session_.lobby().tables().lines());
}

void Form3::showFriends() {
    fill(ListBox2, session_.lobby().friendLines());
}

void Form3::BitBtn1Click() {
    // Starts from the first kind, so a digit is defined even if no radio button is checked. The
    // kind's digit is sent, not its position in the row of buttons.
    int digit = lobby::kListingKinds[0].digit;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i]->isChecked()) {
            digit = lobby::kListingKinds[i].digit;
        }
    }
    session_.lobby().List(digit, CheckBox5->isChecked());
}

void Form3::Edit4Enter() {
    // The box is rewritten with the text Filter returns, not left as typed.
    Edit4->setText(platform::fromWire(session_.lobby().Filter(platform::toWire(Edit4->text()))));
}

void Form3::BitBtn4Click() {
    const int row = selectedRow(ListBox1);
    const auto& lines = session_.lobby().tables().lines();
    // The row comes from the list box but the line from the lobby, whose list may have become
    // shorter since the last fill: with 3 lines left, row 3 is refused. A change in the lines
    // needs a showTables call, or a row could stand for another table.
    if (row < 0 || static_cast<std::size_t>(row) >= lines.size()) {
        return;
    }
    session_.lobby().JoinTable(lines[static_cast<std::size_t>(row)]);
}

void Form3::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    // Only the enabled state changes; text already typed stays in the boxes and is still read by
    // BitBtn2Click.
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Label6, Edit2, Edit3}) {
        w->setEnabled(on);
    }
}

void Form3::BitBtn2Click() {
    // The form is passed on as it stands, ticks beside texts, so a password or minimum can be
    // filled in while its box is unticked. CreateTable does the checking.
    lobby::TableForm form;
    form.name = platform::toWire(Edit1->text());
    form.pointsIndex = ComboBox2->currentIndex();
    form.gameTypeIndex = ComboBox1->currentIndex();
    form.showRacks = CheckBox2->isChecked();
    form.minimumTicked = CheckBox4->isChecked();
    form.minimumText = platform::toWire(Edit5->text());
    form.goldOnly = CheckBox3->isChecked();
    form.passwordTicked = CheckBox1->isChecked();
    form.password = platform::toWire(Edit2->text());
    form.passwordRepeat = platform::toWire(Edit3->text());
    const lobby::TableFormCheck check = session_.lobby().CreateTable(form);
    if (check.focusMinimum) {
        Edit5->setFocus();
    }
    // The texts are read back from the form itself, which CreateTable was given. This test is
    // separate from the one above, so the focus can move and the texts be rewritten in the same
    // call.
    if (check.normalized) {
        Edit1->setText(platform::fromWire(form.name));
        Edit2->setText(platform::fromWire(form.password));
        Edit3->setText(platform::fromWire(form.passwordRepeat));
    }
}

void Form3::BitBtn5Click() {
    // The two radio buttons exclude each other, so one flag is enough: false lists all friends,
    // true those now at a table.
    session_.lobby().ListFriends(RadioButton5->isChecked());
}

std::string Form3::selectedFriendLine() const {
    const int row = selectedRow(ListBox2);
    const auto& lines = session_.lobby().friendLines();
    // An empty string stands for no selection and for a row beyond the lobby's current lines. The
    // callers test for a selection first, so to them it means the second case.
    if (row < 0 || static_cast<std::size_t>(row) >= lines.size()) {
        return {};
    }
    return lines[static_cast<std::size_t>(row)];
}

void Form3::MasasnaOtur1Click() {
    if (selectedRow(ListBox2) >= 0) {
        // The lobby gets the whole line here, whereas removing a friend or showing a profile needs
        // only the name that friendLineParts cuts from it.
        session_.lobby().GoToFriendTable(selectedFriendLine());
    }
}

void Form3::ArkadaListemdenSil1Click() {
    if (selectedRow(ListBox2) >= 0) {
        session_.friends().RemoveFriend(lobby::friendLineParts(selectedFriendLine()).name);
    }
}

void Form3::ProfiliniGster1Click() {
    if (selectedRow(ListBox2) >= 0) {
        session_.friends().ShowProfile(lobby::friendLineParts(selectedFriendLine()).name);
    }
}

void Form3::BitBtn3Click() {
    // Set first, so a close event arriving during the shutdown is not refused. The call below
    // names QDialog::reject() outright and so goes past the override in this class.
    allowLobbyClose_ = true;
    session_.shutDown();
    QDialog::reject();
    // exit() does not stop the code here; it tells the event loops to end once this handler has
    // returned, after the session has been shut down.
    QApplication::exit(0);
}

}  // namespace zarn::ui
