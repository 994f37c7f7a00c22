#pragma once
// The partner rack window (Form5, "Istaka"): one rack — the partner's shown rack or another
// player's winning rack — shown on top of the table until "Tamam" is pressed. It comes up
// whenever the session's table logic shows a rack.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <array>

#include "app/Session.h"

namespace zarn::ui {

class Form5 final : public QDialog, private app::SessionObserver {
    Q_OBJECT
public:
    /// The rack window of `session`'s table, over `parent` (the table window). It keeps its place
    /// on the screen in the session's settings between showings and runs; centred while none is
    /// stored.
    Form5(app::Session& session, QWidget* parent);
    ~Form5() override;

    /// The window's own 106 tile pictures, created once, the first time a rack is shown.
    void createTilePictures();
    /// ShowRackWindow: lays the model's rack out and shows the window in front, with the focus.
    void ShowRackWindow(const table::PartnerRackModel& model);

    QLabel* Image1 = nullptr;        // the rack picture
    QLabel* Image2 = nullptr;        // the finishing tile's spot
    QPushButton* Button1 = nullptr;  // "Tamam"
    std::array<QLabel*, 106> TilePictures{};
    bool CloseAllowed() const { return closeAllowed_; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void reject() override;

private:
    // SessionObserver: a new show of a rack brings the window up.
    void boardChanged() override;

    void Button1Click();
    app::Session& session_;
    int showsSeen_ = 0;
    bool closeAllowed_ = false;
};

}  // namespace zarn::ui
