#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPixmap>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>

#include "app/Messages.h"
#include "app/Text1254.h"
#include "ui/ChatPanel.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Widgets.h"

namespace zarn::ui {

namespace {

// Hints show at once and stay up to a minute on the table window.
class HintTimingStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

constexpr int kHintHidePauseMs = 60'000;

const QColor kTableGreen(0, 128, 0);  // the table's green

}  // namespace

QString closeQuestionText() {
    return QStringLiteral(
               "Oyun devam ettiği sırada çıktığınız takdirde puan kaybedeceksiniz ve penaltı hanenize yazılacak. "
               "Yarım bırakılan oyunlar bitirdiklerinizin yanında önemli bir sayıya ulaştığı takdirde oyun "
               "ortamının kalitesini korumak amaçlı hesabınız kitlenecek.") +
           QStringLiteral("\n\n") + QStringLiteral("Çıkmak istediğinizden emin misiniz?");
}

Form1::Form1(app::ClientSettings& settings, app::PromptPort& prompts, app::SoundPort& sounds)
    : settings_(settings), prompts_(prompts), sounds_(sounds) {
    // FormCreate
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zarn Okey - ") + QString::fromStdString(settings_.webBaseAddress()));
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kDesignWidth, kDesignHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kTableGreen);
    setPalette(pal);
    if (QApplication::style() != nullptr && !QApplication::style()->inherits("QProxyStyle")) {
        QApplication::setStyle(new HintTimingStyle(QApplication::style()->name()));
    }

    handlers_.add(static_cast<net::MessageHandler&>(*this));
    session_ = std::make_unique<app::ClientSession>(handlers_, this);
    buildBoard();

    for (QWidget* w : findChildren<QWidget*>()) {
        w->setToolTipDuration(kHintHidePauseMs);
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    connect(session_.get(), &app::ClientSession::connectionLost, this,
            [this](const QString& message) { showLoginAgain(message); });
    connect(session_.get(), &app::ClientSession::connectionError, this, [this](bool wasOpen) {
        // While logging in the login window handles the error; later it ends the session.
        if (wasOpen && login_ != nullptr && !login_->isVisible()) {
            showLoginAgain(QString::fromUtf8(app::messages::kConnectionError.data(),
                                             static_cast<qsizetype>(app::messages::kConnectionError.size())));
        }
    });
}

Form1::~Form1() { session_->channel().shutDown(); }

void Form1::setWindows(Form2* login, Form3* lobby) {
    login_ = login;
    lobby_ = lobby;
}

void Form1::buildBoard() {
    Board = new QWidget(this);
    Board->setObjectName(QStringLiteral("Board"));
    Board->setFixedSize(kDesignWidth, kDesignHeight);

    ShockwaveFlash1 = makePicture(Board, QStringLiteral("ShockwaveFlash1"), {208, 8, 468, 60},
                                  QStringLiteral(":/board/banner.png"));

    Button2 = makeButton(Board, QStringLiteral("Button2"), QStringLiteral("Kalk"), {8, 8, 67, 25});
    Button6 = makeButton(Board, QStringLiteral("Button6"), QStringLiteral("Göster"), {784, 400, 65, 25});
    Button6->setToolTip(
        QStringLiteral("Bu tuş eşli oyunda masada gerekli izin verilmişse ıstakanızı eşinize göstermenize yarar."));
    Button3 = makeButton(Board, QStringLiteral("Button3"), QStringLiteral("Çifte Git"), {784, 448, 67, 25});
    Button1 = makeButton(Board, QStringLiteral("Button1"), QStringLiteral("Başlat"), {784, 496, 65, 25});

    Label1 = makeLabel(Board, QStringLiteral("Label1"), QStringLiteral("Masa Adı:"), {8, 40});
    Label2 = makeLabel(Board, QStringLiteral("Label2"), QString(), {112, 40});
    Label20 = makeLabel(Board, QStringLiteral("Label20"), QStringLiteral("Oyun Türü:"), {8, 58});
    Label21 = makeLabel(Board, QStringLiteral("Label21"), QString(), {112, 58});
    Label22 = makeLabel(Board, QStringLiteral("Label22"), QStringLiteral("Kaçtan Düşülecek:"), {8, 76});
    Label23 = makeLabel(Board, QStringLiteral("Label23"), QString(), {112, 76});
    for (QLabel* l : {Label1, Label20, Label21, Label22, Label23}) {
        l->hide();
    }

    Label3 = makeLabel(Board, QStringLiteral("Label3"), QString(), {504, 200});
    const std::array<QPoint, 4> namePlaces{QPoint(423, 368), QPoint(648, 248), QPoint(423, 112), QPoint(152, 248)};
    const std::array<QPoint, 4> ratingPlaces{QPoint(423, 384), QPoint(648, 264), QPoint(423, 128),
                                             QPoint(152, 264)};
    for (int r = 0; r < 4; ++r) {
        NameLabels[r] = makeLabel(Board, QStringLiteral("Label%1").arg(4 + r), QString(), namePlaces[r]);
        RatingLabels[r] = makeLabel(Board, QStringLiteral("Label%1").arg(8 + r), QString(), ratingPlaces[r]);
    }

    GroupBox2 = new QGroupBox(QStringLiteral("Bu Oyundaki Puanlar"), Board);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(784, 8, 201, 89);
    for (int i = 0; i < 4; ++i) {
        ScoreNameLabels[i] = makeLabel(GroupBox2, QStringLiteral("Label%1").arg(12 + i), QString(), {8, 18 + 16 * i});
        ScoreLabels[i] = makeLabel(GroupBox2, QStringLiteral("Label%1").arg(16 + i), QString(), {150, 18 + 16 * i});
    }

    CheckBox5 = new QCheckBox(QStringLiteral("Sesli"), Board);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setGeometry(784, 104, 201, 17);
    CheckBox5->setChecked(true);
    CheckBox3 = new QCheckBox(QStringLiteral("Sıra bana geldiğinde uyar"), Board);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setGeometry(784, 124, 201, 17);
    CheckBox3->setChecked(true);

    BitBtn1 = makeButton(Board, QStringLiteral("BitBtn1"), QStringLiteral("Oylama..."), {80, 8, 75, 25});
    // Character pictures beside the seats: user, right, opposite, left.
    const std::array<QRect, 4> seatPictureRects{QRect(368, 348, 50, 50), QRect(704, 232, 50, 50),
                                                QRect(368, 92, 50, 50), QRect(96, 232, 50, 50)};
    const std::array<int, 4> seatPictureNames{17, 15, 16, 14};
    for (int r = 0; r < 4; ++r) {
        SeatPictures[r] = makePicture(Board, QStringLiteral("Image%1").arg(seatPictureNames[r]), seatPictureRects[r],
                                      QString());
    }

    GroupBox1 = new ChatPanel(Board, *this);
    Edit1 = GroupBox1->Edit1;
    handlers_.add(*GroupBox1);

    styleBoardControls(Board);
}

void Form1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Keep the board's geometry; centre it in a larger (maximised) window.
    Board->move(std::max(0, (width() - kDesignWidth) / 2), std::max(0, (height() - kDesignHeight) / 2));
}

bool Form1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        QTimer::singleShot(0, this, [this] { FirstActivation(); });
    }
    return QWidget::event(e);
}

void Form1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Some platforms (offscreen) never activate a window; the first show counts as activation.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void Form1::FirstActivation() {
    if (activated_) {
        return;
    }
    activated_ = true;
    state_.TurnSeat = 0;
    if (onFirstActivation) {
        onFirstActivation();
    }
    showMaximized();
    // The login window runs modally; it returns with the connection open or not.
    if (login_ == nullptr) {
        return;
    }
    login_->exec();
    if (!session_->channel().isActive() || lobby_ == nullptr) {
        return;  // no login: the table window stays, without a board, until closed
    }
    lobby_->exec();
    if (session_->channel().isActive() && !boardReady_) {
        boardReady_ = true;
        if (SetUpBoard) {
            SetUpBoard();
        }
    }
}

void Form1::PlayGameSound(app::GameSound sound) {
    if (CheckBox5->isChecked()) {
        sounds_.play(sound);
    }
}

void Form1::closeEvent(QCloseEvent* e) {
    // FormCloseQuery: during a game, ask first. The question never blocks: the close is
    // refused now and repeated when the user answers Yes.
    if (state_.GameState != -1 && !closeConfirmed_) {
        e->ignore();
        prompts_.askYesNo("Onaylayınız", closeQuestionText().toStdString(), [this](bool yes) {
            if (yes) {
                closeConfirmed_ = true;
                close();
            }
        });
        return;
    }
    // FormClose: ShuttingDown ends every wait; the connection closes.
    session_->channel().shutDown();
    emit closing();
    e->accept();
}

void Form1::onConnectionEnded(const net::ConnectionEnded& m) { EndConnection(m.kind); }

void Form1::EndConnection(char kind) {
    const std::string_view text = app::messages::connectionEnded(kind);
    if (login_ != nullptr) {
        login_->SetLoginControlsEnabled(true);
    }
    session_->channel().close();
    showLoginAgain(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void Form1::showLoginAgain(const QString& message) {
    // The login window comes back after the message is read, outside the line's handling.
    prompts_.showMessage(message.toStdString(), [this] {
        if (login_ != nullptr && !login_->isVisible() && !session_->channel().shuttingDown()) {
            login_->SetLoginControlsEnabled(true);
            login_->exec();
        }
    });
}

void Form1::onRejectedLine(std::string_view line, std::string_view reason) {
    // A malformed line changes nothing; it is only noted for whoever debugs the server.
    qWarning("rejected line (%s): %s", std::string(reason).c_str(),
             app::fromWire(line.substr(0, 120)).toUtf8().constData());
}

void Form1::EnterTable(const net::TableEntryReply& reply, const std::string& tableName) {
    GroupBox1->ClearTranscript();
    for (int i = 0; i < 4; ++i) {
        ScoreNameLabels[i]->clear();
        ScoreLabels[i]->clear();
    }
    GroupBox1->clearUserList();
    Label21->setText(reply.pairedGame ? QStringLiteral("Eşli") : QStringLiteral("Puanlı"));
    // The points field is shown as a number; one that is not a number shows 0.
    bool ok = false;
    const int points = QString::fromStdString(reply.startPoints).toInt(&ok);
    Label23->setText(QString::number(ok ? points : 0));
    GroupBox1->setUserList(reply.entries);
    Edit1->setFocus();
    for (QLabel* l : {Label1, Label20, Label21, Label22, Label23}) {
        l->show();
        l->adjustSize();
    }
    Label2->setText(app::fromWire(tableName));
    Label2->adjustSize();
}

void Form1::focusChatInput() {
    // Skipped while a modal window (the lobby, a question) is open over the table.
    if (QApplication::activeModalWidget() == nullptr && Edit1->isVisible()) {
        Edit1->setFocus();
    }
}

}  // namespace zarn::ui
