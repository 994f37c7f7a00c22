/*
 * Shows a rack whenever the table model counts a new showing, and stays in front until the button
 * is pressed. boardChanged detects the new count and calls ShowRackWindow, which lays out a reused
 * set of tile labels, places the window and takes the focus. closeAllowed_ ties the handlers
 * together: showEvent clears it, Button1Click sets it, and event() reclaims the activation while
 * it is false.
 */
#include "ui/Unit5.h"

#include <QApplication>
#include <QHideEvent>
#include <QTimer>

#include "platform/Text1254.h"
#include "table/BoardGeometry.h"
#include "ui/BoardPictures.h"
#include "ui/Widgets.h"

namespace zarn::ui {

Form5::Form5(app::Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      session_(session) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Istaka"));
    setFixedSize(673, 284);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(pal);
    Image1 = makePicture(this, QStringLiteral("Image1"), {24, 88, 623, 119},
                         QStringLiteral(":/board/rack_partner.png"));
    Image2 = makePicture(this, QStringLiteral("Image2"), {312, 16, 40, 50}, QString());
    Button1 = makeButton(this, QStringLiteral("Button1"), QStringLiteral("Tamam"), {299, 232, 75, 25});
    Button1->setFocusPolicy(Qt::StrongFocus);
    connect(Button1, &QPushButton::clicked, this, &Form5::Button1Click);
    // Showings counted before this window existed are taken as seen. This comes before
    // addObserver, so the first notification already has a value to compare with.
    showsSeen_ = session_.table().partnerRack().showCount;
    session_.addObserver(*this);
}

Form5::~Form5() {
    session_.removeObserver(*this);
}

void Form5::boardChanged() {
    const table::PartnerRackModel& model = session_.table().partnerRack();
    // With 3 seen, a notification that still says 3 changes nothing, so a rack the user has closed
    // is not reopened by later board changes; 4 shows the window once.
    if (model.showCount != showsSeen_) {
        showsSeen_ = model.showCount;
        ShowRackWindow(model);
    }
}

void Form5::createTilePictures() {
    // The first label stands for the whole set, as all are created together.
    if (TilePictures[0] != nullptr) {
        return;
    }
    for (std::size_t i = 0; i < TilePictures.size(); ++i) {
        auto* tile = new QLabel(this);
        tile->resize(40, 50);
        tile->hide();
        TilePictures[i] = tile;
    }
}

void Form5::ShowRackWindow(const table::PartnerRackModel& model) {
    createTilePictures();
    setWindowTitle(platform::fromWire(model.caption));
    static const auto rackSlots = table::BoardGeometry::slotRects(table::kPartnerRackPicture);
    for (int i = 0; i < table::kTileCount; ++i) {
        QLabel* picture = TilePictures[static_cast<std::size_t>(i)];
        const table::TileRecord& r = model.tiles[i];
        // Each showing visits every tile, so labels left from the previous rack are hidden here.
        if (!r.InHand || !table::TilePosition::isRackSlot(r.Position)) {
            picture->hide();
            continue;
        }
        picture->setPixmap(tilePicture(r.Picture, devicePixelRatioF()));
        // The finishing tile must pass the test above as well, but is then drawn at its own spot
        // instead of its slot.
        if (i == model.finishingTile) {
            picture->move(table::kPartnerFinishSpot.x, table::kPartnerFinishSpot.y);
        } else {
            const table::PlaceRect& slot = rackSlots[static_cast<std::size_t>(r.Position)];
            picture->move(slot.left, slot.top);
        }
        picture->show();
        picture->raise();
    }
    // Hiding an open window runs hideEvent, which stores its current place; the restore below then
    // puts it back where the user has just moved it.
    if (isVisible()) {
        hide();
    }
    // Where the user left it last; centred the first time.
    if (!restoreWindowPlace(*this, session_.settings(), app::RememberedWindow::PartnerRack)) {
        centreOnScreen(*this);
    }
    show();
    raise();
    activateWindow();
    Button1->setFocus();
}

void Form5::showEvent(QShowEvent* e) {
    closeAllowed_ = false;  // FormShow
    QDialog::showEvent(e);
}

void Form5::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    storeWindowPlace(*this, session_.settings(), app::RememberedWindow::PartnerRack);
}

bool Form5::event(QEvent* e) {
    // FormDeactivate: until "Tamam" the window takes the focus back.
    if (e->type() == QEvent::WindowDeactivate && !closeAllowed_ && isVisible()) {
        // Deferred until the deactivation has been processed, and tested again because the button
        // or a modal window may have come in between. An active modal window keeps the activation.
        QTimer::singleShot(0, this, [this] {
            if (!closeAllowed_ && isVisible() && QApplication::activeModalWidget() == nullptr) {
                raise();
                activateWindow();
            }
        });
    }
    return QDialog::event(e);
}

// QDialog routes a close request through reject() too, so this empty body also refuses that.
void Form5::reject() {
    // Escape does not dismiss the window; only "Tamam" does.
}

void Form5::Button1Click() {
    // Set before hide(), because hiding deactivates the window and event() would otherwise see a
    // loss of focus to undo.
    closeAllowed_ = true;
    hide();
    session_.table().closePartnerRack();
}

}  // namespace zarn::ui
