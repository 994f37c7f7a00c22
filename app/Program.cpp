/*
 * Builds the services and the windows and wires them together; start() then only shows the table
 * window. The order in the constructor matters: the table window takes the settings, prompts and
 * sounds, and the other windows take the table window.
 */
#include "app/Program.h"

#include "ui/ChatPanel.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/Unit5.h"
#include "ui/Unit6.h"
#include "ui/Unit7.h"

namespace zarn::app {

Program::Program(const QString& settingsFile)
    : store_(settingsFile.isEmpty() ? std::make_unique<QtSettingsStore>()
                                    : std::make_unique<QtSettingsStore>(settingsFile)),
      settings_(*store_) {
    // Boxes are window-modal over the table window, which is created first.
    prompts_ = std::make_unique<QtPrompts>(nullptr);
    sounds_ = std::make_unique<SoundBank>();
    form1_ = std::make_unique<ui::Form1>(settings_, *prompts_, *sounds_);
    prompts_->setParentWidget(form1_.get());
    form2_ = new ui::Form2(*form1_, settings_, *prompts_, browser_);
    form3_ = new ui::Form3(*form1_, &browser_);
    form4_ = new ui::Form4(form1_.get());
    form5_ = new ui::Form5(form1_.get());
    form6_ = new ui::Form6(form1_.get());
    form7_ = new ui::Form7(form1_.get());
    form1_->setWindows(form2_, form3_, form5_);
    // The table gets a pointer to the login flow's own token, so both work on one value.
    form1_->table().setStartToken(&form2_->flow().StartToken(), settings_.tokenAddends());
    form1_->GroupBox1->onAddFriend = [this](const std::string& name) { form3_->friends().AddFriend(name); };
    form1_->GroupBox1->onShowProfile = [this](const std::string& name) { form3_->friends().ShowProfile(name); };
    // Pictures and sounds are loaded only when the table window first becomes active, not during
    // construction.
    form1_->onFirstActivation = [this] {
        form6_->loadPictures();
        sounds_->load();
    };
}

// Defined here because unique_ptr needs the complete Form1 to delete it.
Program::~Program() = default;

void Program::start() { form1_->show(); }

}  // namespace zarn::app
