#pragma once
// The program: its ports and its seven windows, created once, in order, and kept for the run.

#include <QString>

#include <memory>

#include "app/ClientSettings.h"
#include "app/QtPorts.h"
#include "app/QtSettingsStore.h"

namespace zarn::ui {
class Form1;
class Form2;
class Form3;
class Form4;
class Form5;
class Form6;
class Form7;
}  // namespace zarn::ui

namespace zarn::app {

class Program {
public:
    /// `settingsFile`: an INI profile of its own; empty for the user's own settings.
    explicit Program(const QString& settingsFile = QString());
    ~Program();

    ui::Form1& table() { return *form1_; }
    ui::Form2& login() { return *form2_; }
    ui::Form3& lobby() { return *form3_; }
    ui::Form4& smileyPicker() { return *form4_; }
    ui::Form5& partnerRack() { return *form5_; }
    ui::Form6& characterPicker() { return *form6_; }
    ui::Form7& vote() { return *form7_; }
    ClientSettings& settings() { return settings_; }

    /// Shows the table window; its first activation runs the login.
    void start();

private:
    std::unique_ptr<QtSettingsStore> store_;
    ClientSettings settings_;
    QtBrowser browser_;
    std::unique_ptr<SoundBank> sounds_;
    std::unique_ptr<QtPrompts> prompts_;

    std::unique_ptr<ui::Form1> form1_;
    ui::Form2* form2_ = nullptr;  // owned by the table window as its children
    ui::Form3* form3_ = nullptr;
    ui::Form4* form4_ = nullptr;
    ui::Form5* form5_ = nullptr;
    ui::Form6* form6_ = nullptr;
    ui::Form7* form7_ = nullptr;
};

}  // namespace zarn::app
