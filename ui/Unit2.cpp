#include "ui/Unit2.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "app/Text1254.h"
#include "ui/Unit1.h"
#include "ui/Widgets.h"

namespace zarn::ui {

Form2::Form2(Form1& table, app::ClientSettings& settings, app::PromptPort& prompts, app::BrowserPort& browser)
    : QDialog(&table), table_(table), settings_(settings), prompts_(prompts), browser_(browser) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Zarn Okey - Bağlan"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(449, 267);

    const QPixmap background(QStringLiteral(":/login/background.png"));
    Image1 = makePicture(this, QStringLiteral("Image1"), {0, 0, 449, 267}, QStringLiteral(":/login/background.png"));
    if (!background.isNull()) {
        // Every pure red pixel of the picture is see-through: the window takes its outline.
        setMask(background.createMaskFromColor(QColor(255, 0, 0), Qt::MaskInColor));
    } else {
        setStyleSheet(QStringLiteral("QDialog { background: #1d5a2c; }"));
    }

    const QString boxStyle = QStringLiteral(
        "QLineEdit { border: none; background: #87ceeb; color: #000080; font-weight: bold; }");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(168, 10, 202, 16);
    Edit1->setMaxLength(23);
    Edit1->setStyleSheet(boxStyle);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(168, 33, 202, 16);
    Edit2->setMaxLength(23);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(boxStyle);
    CheckBox1 = new QCheckBox(QStringLiteral("Beni hatırla"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(280, 59, 89, 17);
    CheckBox1->setChecked(true);

    BitBtn1 = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("Bağlan"), {158, 63, 69, 19});
    BitBtn3 = makeButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Oyunu Kapat"), {160, 95, 121, 18});
    BitBtn2 = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Yeni Kullanıcı Oluştur"), {160, 122, 121, 18});
    Label3 = makeButton(this, QStringLiteral("Label3"), QStringLiteral("Son sürümü mü kullanıyorum?"), {158, 148, 123, 20});
    for (QPushButton* b : {BitBtn1, BitBtn3, BitBtn2, Label3}) {
        b->setStyleSheet(QStringLiteral("QPushButton { font-size: 10px; }"));
    }
    connect(BitBtn1, &QPushButton::clicked, this, &Form2::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Form2::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Form2::BitBtn2Click);
    connect(Label3, &QPushButton::clicked, this, &Form2::Label3Click);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool ticked) {
        if (!ticked) {
            Edit2->clear();
            flow_->forgetRememberedLogin();
        }
    });
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);

    lobby::LoginView view;
    view.setControlsEnabled = [this](bool enabled) { SetLoginControlsEnabled(enabled); };
    view.openConnection = [this](const std::string& host, std::uint16_t port) {
        table_.session().open(host, port);
    };
    view.loggedIn = [this](const std::string& name) {
        table_.setOwnUserName(name);
        table_.setWindowTitle(QStringLiteral("Zarn Okey - ") + QString::fromStdString(settings_.webBaseAddress()) +
                              QStringLiteral(" - v1.0 -  [") + app::fromWire(name) + QStringLiteral("]"));
        accept();
    };
    flow_ = std::make_unique<lobby::LoginFlow>(table_.session().channel(), settings_, prompts_, std::move(view));
    connect(&table_.session(), &app::ClientSession::connected, this, [this] { flow_->connected(); });
    connect(&table_.session(), &app::ClientSession::connectTimedOut, this, [this] { flow_->connectTimedOut(); });
    connect(&table_.session(), &app::ClientSession::connectionError, this, [this](bool) {
        flow_->connectionError();
        SetLoginControlsEnabled(true);
    });
}

Form2::~Form2() = default;

void Form2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    if (!activated_) {
        activated_ = true;
        if (const auto remembered = flow_->rememberedLogin()) {
            Edit1->setText(app::fromWire(remembered->name));
            Edit2->setText(app::fromWire(remembered->password));
        }
    }
    Edit1->setFocus();
}

bool Form2::eventFilter(QObject* watched, QEvent* e) {
    // Enter in either box logs in; the key itself is swallowed.
    if ((watched == Edit1 || watched == Edit2) && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (BitBtn1->isEnabled()) {
                BitBtn1Click();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Form2::reject() {
    // Escape closes the window like "Oyunu Kapat" would, without logging in.
    QDialog::reject();
}

void Form2::SetLoginControlsEnabled(bool enabled) {
    Edit1->setEnabled(enabled);
    Edit2->setEnabled(enabled);
    BitBtn1->setEnabled(enabled);
}

void Form2::BitBtn1Click() {
    const lobby::LoginFlow::Boxes cleaned =
        flow_->Login({app::toWire(Edit1->text()), app::toWire(Edit2->text())}, CheckBox1->isChecked());
    Edit1->setText(app::fromWire(cleaned.name));
    Edit2->setText(app::fromWire(cleaned.password));
}

void Form2::BitBtn3Click() {
    // Close the login window, then the table window, which ends the program.
    QDialog::reject();
    table_.close();
}

void Form2::BitBtn2Click() { browser_.openUrl(settings_.webBaseAddress() + "/kayit.php"); }

void Form2::Label3Click() { browser_.openUrl(settings_.webBaseAddress() + "/surum.php?s=200712091"); }

}  // namespace zarn::ui
