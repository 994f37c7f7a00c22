#pragma once
// The partner rack window (Form5, "Istaka"): one rack — the partner's shown rack or another
// player's winning rack — shown on top of the table until "Tamam" is pressed.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <array>

#include "app/ClientSettings.h"
#include "table/TableLogic.h"

namespace zarn::ui {

class Form5 final : public QDialog {
    Q_OBJECT
public:
    explicit Form5(QWidget* table);

    /// The window's own 106 tile pictures, created once with the table window's board.
    void createTilePictures();
    /// ShowRackWindow: lays the model's rack out and shows the window in front, with the focus.
    void ShowRackWindow(const table::PartnerRackModel& model);

    QLabel* Image1 = nullptr;        // the rack picture
    QLabel* Image2 = nullptr;        // the finishing tile's spot
    QPushButton* Button1 = nullptr;  // "Tamam"
    std::array<QLabel*, 106> TilePictures{};
    bool CloseAllowed() const { return closeAllowed_; }
    /// Keeps the window's place in `settings` between showings and runs; centred while none is
    /// stored. Not owned.
    void rememberPlaceIn(app::ClientSettings* settings) { settings_ = settings; }

signals:
    void closedByUser();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void reject() override;

private:
    void Button1Click();
    bool closeAllowed_ = false;
    app::ClientSettings* settings_ = nullptr;
};

}  // namespace zarn::ui
