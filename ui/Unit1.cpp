#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProxyStyle>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include "assets/Assets.h"
#include "platform/Text1254.h"
#include "ui/ChatPanel.h"
#include "ui/HowToPlay.h"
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

const QColor kTableGreen(0, 128, 0);  // the table's green

}  // namespace

QString closeQuestionText() {
    return QStringLiteral(
               "Oyun devam ettiği sırada çıktığınız takdirde puan kaybedeceksiniz ve penaltı hanenize "
               "yazılacak. "
               "Yarım bırakılan oyunlar bitirdiklerinizin yanında önemli bir sayıya ulaştığı takdirde oyun "
               "ortamının kalitesini korumak amaçlı hesabınız kitlenecek.") +
           QStringLiteral("\n\n") + QStringLiteral("Çıkmak istediğinizden emin misiniz?");
}

Form1::Form1(app::Session& session) : session_(session), table_(session.table()) {
    // FormCreate
    zarn::initAssets();  // the pictures live in a static library's resources
    setObjectName(QStringLiteral("Form1"));
    setCaption(QString());
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(static_cast<int>(kDesignWidth * kMinimumZoom),
                   static_cast<int>(kDesignHeight * kMinimumZoom));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kTableGreen);
    setPalette(pal);
    if (QApplication::style() != nullptr && !QApplication::style()->inherits("QProxyStyle")) {
        QApplication::setStyle(new HintTimingStyle(QApplication::style()->name()));
    }

    buildBoard();
    session_.addObserver(*this);
    clockTick_ = new QTimer(this);
    clockTick_->setInterval(250);
    connect(clockTick_, &QTimer::timeout, this, [this] { updateTurnClock(); });
    table::TableLogic& table = session_.table();
    connect(Button1, &QPushButton::clicked, this, [&table] { table.Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [&table] { table.Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [&table] { table.Button3Click(); });
    connect(Button6, &QPushButton::clicked, this, [&table] { table.Button6Click(); });
    connect(ArrangeGroupsButton, &QPushButton::clicked, this,
            [this] { arrangeRack(rules::ArrangeKind::Groups); });
    connect(ArrangePairsButton, &QPushButton::clicked, this,
            [this] { arrangeRack(rules::ArrangeKind::Pairs); });
    connect(BitBtn1, &QPushButton::clicked, this, &Form1::voteWindowWanted);
    renderBoard();

    for (QWidget* w : findChildren<QWidget*>()) {
        w->setToolTipDuration(kHintHidePauseMs);
    }
    for (QWidget* w : Board->findChildren<QWidget*>()) {
        w->setToolTipDuration(kHintHidePauseMs);
    }

    centreOnScreen(*this);
    geometryRestored_ = restoreWindowPlace(*this, session_.settings(), app::RememberedWindow::Table);

    Help = new HowToPlay(this);
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [this] {
        Help->show();
        Help->raise();
    });

    // Keyboard access to the chat: F6 (or Ctrl+L) puts the focus into the chat input.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_L)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (Edit1->isVisible() && Edit1->isEnabled()) {
                Edit1->setFocus(Qt::ShortcutFocusReason);
            }
        });
    }
}

Form1::~Form1() {
    session_.removeObserver(*this);
    // The program may end without closing this window ("Oyunu Kapat" in the lobby).
    if (activated_ && isVisible()) {
        storeWindowPlace(*this, session_.settings(), app::RememberedWindow::Table);
    }
}

void Form1::setCaption(const QString& suffix) {
    setWindowTitle(QStringLiteral("Zarn Okey - ") +
                   QString::fromStdString(session_.settings().webBaseAddress()) + suffix);
}

bool Form1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        QTimer::singleShot(0, this, [this] { FirstActivation(); });
    }
    return QWidget::event(e);
}

void Form1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!followsScreen_ && windowHandle() != nullptr) {
        // Tile pictures are made for the screen's pixel ratio: draw them again on another screen.
        followsScreen_ = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { renderBoard(); });
    }
    // Some platforms (offscreen) never activate a window; the first show counts as activation.
    QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void Form1::FirstActivation() {
    if (activated_) {
        return;
    }
    activated_ = true;
    if (onFirstActivation) {
        onFirstActivation();
    }
    // Maximised, unless the window's place from the last run was kept.
    if (!geometryRestored_) {
        showMaximized();
    }
    // The login and the lobby run modally; without them the window stays, without a board.
    if (runSession) {
        runSession();
    }
}

void Form1::closeEvent(QCloseEvent* e) {
    // FormCloseQuery: during a game, ask first. The question never blocks: the close is
    // refused now and repeated when the user answers Yes.
    if (table_.state().GameState != -1 && !closeConfirmed_) {
        e->ignore();
        session_.prompts().askYesNo("Onaylayınız", closeQuestionText().toStdString(), [this](bool yes) {
            if (yes) {
                closeConfirmed_ = true;
                close();
            }
        });
        return;
    }
    // FormClose: ShuttingDown ends every wait; the connection closes.
    storeWindowPlace(*this, session_.settings(), app::RememberedWindow::Table);
    session_.shutDown();
    emit closing();
    e->accept();
}

void Form1::bringToFront() {
    // Never activateWindow(): that would take the keyboard from whatever the user is typing in,
    // here (a picker) or in another program. The window manager is asked for attention instead.
    raise();
    QApplication::alert(this);
}

// ---------------------------------------------------------------------------------------------
// What the session tells the window
// ---------------------------------------------------------------------------------------------

void Form1::loggedIn() {
    setCaption(QStringLiteral(" - v1.0 -  [") + platform::fromWire(session_.OwnUserName()) +
               QStringLiteral("]"));
}

void Form1::connectionDropped() {
    // The caption says so until the next login sets it again.
    setCaption(QStringLiteral(" - Bağlantı kesildi"));
}

void Form1::tableEntered() {
    Edit1->setFocus();
}

void Form1::tableHeaderChanged() {
    const app::TableHeader& header = session_.tableHeader();
    if (!header.shown) {
        for (QLabel* l : {Label1, Label20, Label21, Label22, Label23}) {
            l->hide();
        }
        Label2->clear();
        return;
    }
    Label21->setText(header.pairedGame ? QStringLiteral("Eşli") : QStringLiteral("Puanlı"));
    Label23->setText(QString::number(header.startPoints));
    for (QLabel* l : {Label1, Label20, Label21, Label22, Label23}) {
        l->show();
        l->adjustSize();
    }
    Label2->setText(platform::fromWire(header.name));
    Label2->adjustSize();
}

void Form1::chatFocusWanted() {
    // Skipped while a modal window (the lobby, a question) is open over the table.
    if (QApplication::activeModalWidget() == nullptr && Edit1->isVisible()) {
        Edit1->setFocus();
    }
}

}  // namespace zarn::ui
