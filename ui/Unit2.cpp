/*
 * Runs the login dialog, a frameless window cut to the outline of its background picture, with two
 * text boxes laid over it. Clicks on the picture are turned into actions by lobby::loginActionAt,
 * while the keyboard reaches the same handlers through see-through buttons. The handlers pass the
 * box texts, in wire encoding, or a page address to the session, which answers through the
 * observer calls that set the status line, enable the controls, open the window or close it.
 * StatusLabel's text doubles as the busy flag for the cursor, and BitBtn1's enabled state decides
 * whether a login may start.
 */
#include "ui/Unit2.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

#include "platform/Text1254.h"
#include "ui/Widgets.h"

namespace zarn::ui {

namespace {

const QString kBackground = QStringLiteral(":/login/background.png");
constexpr int kBoxLength = 23;  // what the user may type into either box
// The status line: in the free strip between the actions and the row of tiles in the picture.
constexpr QRect kStatusPlace(20, 176, 409, 20);

}  // namespace

Form2::Form2(app::Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Zarn Okey - Bağlan"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(449, 267);
    buildControls();
    // Registered last, because the observer calls use StatusLabel, the boxes and BitBtn1 without a
    // null check.
    session_.addObserver(*this);
}

Form2::~Form2() {
    session_.removeObserver(*this);
    // Repeated here because a window destroyed while visible does not reach Form2::hideEvent: by
    // the time the base class hides it, the Form2 part is gone.
    session_.setLoginShown(false);
}

void Form2::buildControls() {
    const QPixmap background(kBackground);
    Image1 = makePicture(this, QStringLiteral("Image1"), {0, 0, 449, 267}, kBackground);
    // Without tracking, moves arrive only while a mouse button is held, and the hand cursor over
    // the actions would not appear.
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);
    // If the picture does not load, no mask is set and the window stays a plain 449 by 267
    // rectangle.
    if (!background.isNull()) {
        // Every pixel of the red key colour is see-through: the window takes the picture's outline.
        setMask(background.createMaskFromColor(QColor(255, 0, 0), Qt::MaskInColor));
    }

    const QString boxStyle = QStringLiteral(
        "QLineEdit { border: none; background: #87ceeb; color: #000080; font-weight: bold; padding: 0 2px; "
        "}");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(168, 10, 202, 16);
    Edit1->setMaxLength(kBoxLength);
    Edit1->setStyleSheet(boxStyle);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(168, 33, 202, 16);
    Edit2->setMaxLength(kBoxLength);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(boxStyle);
    // The remembered-password placeholder is longer than anything the user may type; once the user
    // edits it, the box is back to the typing limit.
    connect(Edit2, &QLineEdit::textEdited, this, [this] { Edit2->setMaxLength(kBoxLength); });
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);

    CheckBox1 = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(280, 59, 89, 17);
    CheckBox1->setStyleSheet(QStringLiteral("QCheckBox { color: white; background: transparent; }"));
    // Ticked before the signal is connected, so building the window does not call
    // setRememberLogin.
    CheckBox1->setChecked(true);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool ticked) {
        // Unticking forgets the remembered login at once; ticking waits for the next login.
        if (!ticked) {
            // clear() emits textChanged but not textEdited, so the typing limit has to be put back
            // by hand on the next line.
            Edit2->clear();
            Edit2->setMaxLength(kBoxLength);
        }
        session_.setRememberLogin(ticked);
    });

    BitBtn1 = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Bağlan"), {158, 63, 69, 19});
    BitBtn3 = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Oyunu Kapat"), {160, 95, 121, 18});
    BitBtn2 = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Yeni Kullanıcı Oluştur"),
                         {160, 122, 121, 18});
    Label3 = makeButton(this, QStringLiteral("Label3"), QStringLiteral("Son sürümü mü kullanıyorum?"),
                        {158, 148, 123, 20});
    // The buttons are made transparent rather than hidden, since a hidden button cannot take the
    // keyboard focus.
    for (QPushButton* b : {BitBtn1, BitBtn3, BitBtn2, Label3}) {
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; color: transparent; }"
                           "QPushButton:focus { border: 2px solid #ffd400; border-radius: 5px; }"));
    }
    connect(BitBtn1, &QPushButton::clicked, this, &Form2::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Form2::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Form2::BitBtn2Click);
    connect(Label3, &QPushButton::clicked, this, &Form2::Label3Click);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setGeometry(kStatusPlace);
    StatusLabel->setAlignment(Qt::AlignCenter);
    StatusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    StatusLabel->setStyleSheet(
        QStringLiteral("QLabel { color: #fff3b0; font-weight: bold; background: transparent; }"));

    // The picture covers the whole window, so it must lie beneath its siblings; on top it would
    // hide the boxes and take their clicks.
    Image1->lower();
    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, CheckBox1);
    setTabOrder(CheckBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn3);
    setTabOrder(BitBtn3, BitBtn2);
    setTabOrder(BitBtn2, Label3);
}

// An empty text means idle. eventFilter reads the label to decide whether it may change the
// picture's cursor, so status texts should be set through here to keep label and cursors in step.
void Form2::setStatus(const QString& text) {
    StatusLabel->setText(text);
    // The picture sets its own cursor over the actions; while busy the busy one wins.
    if (text.isEmpty()) {
        unsetCursor();
        Image1->setCursor(Qt::ArrowCursor);
    } else {
        setCursor(Qt::BusyCursor);
        Image1->setCursor(Qt::BusyCursor);
    }
}

void Form2::showEvent(QShowEvent* e) {
    session_.setLoginShown(true);
    QDialog::showEvent(e);
    centreOnScreen(*this);
    // The remembered login is asked for once in the window's life; when the window is shown again,
    // the boxes keep what they hold.
    if (!activated_) {
        activated_ = true;
        session_.login().prefill([this](const lobby::LoginFlow::Boxes& remembered) {
            // The keychain may answer late: what the user has typed meanwhile stays.
            if (Edit1->text().isEmpty() && Edit2->text().isEmpty() && !session_.login().attemptRunning()) {
                Edit1->setText(platform::fromWire(remembered.name));
                // The limit is set before the text because setText cuts to the limit in force:
                // with the limit at 23, a 30-character placeholder would lose its last 7
                // characters.
                Edit2->setMaxLength(static_cast<int>(remembered.password.size()));
                Edit2->setText(platform::fromWire(remembered.password));
            }
        });
    }
    Edit1->setFocus();
}

void Form2::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    session_.setLoginShown(false);
}

// The call carries no value, so the stage is read back from the session. Only the two waiting
// stages write a text; SetLoginControlsEnabled(true) clears it.
void Form2::loginStatusChanged() {
    switch (session_.loginStatus()) {
        case app::LoginStatus::Connecting:
            setStatus(QStringLiteral("Sunucuya bağlanılıyor..."));
            return;
        case app::LoginStatus::LoggingIn:
            setStatus(QStringLiteral("Giriş yapılıyor..."));
            return;
        case app::LoginStatus::Idle:
            return;  // the status goes when the controls are enabled again
    }
}

void Form2::loginWanted() {
    // A window that is already open is left alone, which keeps a second exec() from nesting inside
    // the first. The controls are enabled beforehand because exec() returns only after the window
    // has closed.
    if (!isVisible()) {
        SetLoginControlsEnabled(true);
        exec();
    }
}

void Form2::keyPressEvent(QKeyEvent* e) {
    // The window has no cancel action: Escape does not close it.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Form2::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == Edit1 || watched == Edit2) && e->type() == QEvent::KeyPress) {
        // Enter in either box logs in; the key itself is swallowed.
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (BitBtn1->isEnabled()) {
                BitBtn1Click();
            }
            // Enter is swallowed even when BitBtn1 is disabled; left unhandled it would travel on
            // to QDialog, which looks for a default button to click.
            return true;
        }
    }
    if (watched == Image1) {
        switch (e->type()) {
            // A left double click arrives as press, release, double click, release. The first
            // release runs the action, the double click sets the flag, and the second release
            // clears it without running anything.
            case QEvent::MouseButtonDblClick:
                // A double click runs its action once, on its first click.
                swallowNextRelease_ = true;
                return true;
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(e);
                // The exchange reads and clears the flag in one step, so the click after a double
                // click works again. The point of release, not of the press, chooses the action.
                if (mouse->button() == Qt::LeftButton && !std::exchange(swallowNextRelease_, false)) {
                    Image1Click(Image1->mapTo(this, mouse->position().toPoint()));
                }
                return true;
            }
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(e);
                // loginActionAt is given window coordinates here and on release alike; with the
                // picture at 0, 0 the mapping leaves the numbers unchanged.
                const QPoint at = Image1->mapTo(this, mouse->position().toPoint());
                const bool overAction = lobby::loginActionAt(at.x(), at.y()) != lobby::LoginAction::None;
                if (StatusLabel->text().isEmpty()) {
                    Image1->setCursor(overAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
                }
                // Moves are only watched, so the label still receives them.
                return false;
            }
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Form2::Image1Click(QPoint at) {
    runAction(lobby::loginActionAt(at.x(), at.y()));
}

// Login alone depends on BitBtn1 being enabled; the other actions stay available while an attempt
// runs.
void Form2::runAction(lobby::LoginAction action) {
    switch (action) {
        case lobby::LoginAction::Login:
            if (BitBtn1->isEnabled()) {
                BitBtn1Click();
            }
            return;
        case lobby::LoginAction::Close:
            BitBtn3Click();
            return;
        case lobby::LoginAction::Registration:
            BitBtn2Click();
            return;
        case lobby::LoginAction::Version:
            Label3Click();
            return;
        case lobby::LoginAction::None:
            return;
    }
}

void Form2::SetLoginControlsEnabled(bool enabled) {
    // Disabling leaves the status text alone, since loginStatusChanged writes it. CheckBox1 and
    // the three other buttons are not touched either way.
    if (enabled) {
        setStatus(QString());  // the attempt is over, whichever way it ended
    }
    Edit1->setEnabled(enabled);
    Edit2->setEnabled(enabled);
    BitBtn1->setEnabled(enabled);
}

void Form2::BitBtn1Click() {
    const lobby::LoginFlow::Boxes cleaned =
        session_.login().Login({platform::toWire(Edit1->text()), platform::toWire(Edit2->text())});
    // The boxes show what Login returned instead of what was typed. setText does not emit
    // textEdited, so a limit raised for the remembered password survives this write.
    Edit1->setText(platform::fromWire(cleaned.name));
    Edit2->setText(platform::fromWire(cleaned.password));
}

void Form2::BitBtn3Click() {
    // Close the login window, then the table window, which ends the program.
    QDialog::reject();
    // reject() has already hidden the window, so hideEvent has reported the login as gone before
    // the session is asked to close.
    session_.requestClose();
}

void Form2::BitBtn2Click() {
    // The address is joined by plain concatenation, and the path brings its own leading slash.
    session_.browser().openUrl(session_.settings().webBaseAddress() + "/kayit.php");
}

void Form2::Label3Click() {
    session_.browser().openUrl(session_.settings().webBaseAddress() + "/surum.php?s=200712091");
}

}  // namespace zarn::ui
