/*
 * Carries out the application's requests for questions, web pages and sounds with Qt. Each prompt
 * opens a dialog that deletes itself and returns at once, so whatever depends on the answer must
 * go into the callback, which runs when the dialog finishes. The browser port checks an address
 * before handing it to the desktop. The sound bank loads its effects on first use and keeps them.
 */
#include "ui/QtPorts.h"

#include <QAudioDevice>
#include <QDesktopServices>
#include <QPushButton>
#include <QInputDialog>
#include <QMediaDevices>
#include <QMessageBox>
#include <QUrl>

namespace zarn::ui {

namespace {
// The length is passed along because a string_view need not end in a null character.
QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

void QtPrompts::showMessage(std::string_view text, std::function<void()> closed) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Zarn Okey"), utf8(text), QMessageBox::Ok,
                                parent_.data());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // parent_ becomes null when its window is destroyed; the box then has no window to be modal to
    // and blocks the whole application instead.
    box->setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    // Calling an empty std::function throws, so it is not connected at all.
    if (closed) {
        QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)](int) { closed(); });
    }
    box->show();
}

void QtPrompts::askYesNo(std::string_view caption, std::string_view text, std::function<void(bool)> answer) {
    auto* box = new QMessageBox(QMessageBox::Question, utf8(caption), utf8(text), QMessageBox::NoButton,
                                parent_.data());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    QPushButton* yes = box->addButton(QStringLiteral("Evet"), QMessageBox::YesRole);
    box->addButton(QStringLiteral("Hayır"), QMessageBox::NoRole);
    box->setDefaultButton(yes);
    QObject::connect(box, &QMessageBox::finished, box, [box, yes, answer = std::move(answer)](int) {
        if (answer) {
            // The buttons are custom ones, so the answer comes from the clicked button, not the
            // result code. Escape counts as the No button.
            answer(box->clickedButton() == yes);
        }
    });
    box->show();
}

void QtPrompts::askText(std::string_view caption, std::string_view prompt,
                        std::function<void(std::optional<std::string>)> answer) {
    auto* dialog = new QInputDialog(parent_.data());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setWindowTitle(utf8(caption));
    dialog->setLabelText(utf8(prompt));
    dialog->setOkButtonText(QStringLiteral("Tamam"));
    dialog->setCancelButtonText(QStringLiteral("İptal"));
    QObject::connect(dialog, &QInputDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        if (!answer) {
            return;
        }
        // Accepting an empty field gives an empty string, while cancelling gives nullopt, so the
        // caller can tell them apart.
        if (result == QDialog::Accepted) {
            answer(dialog->textValue().toStdString());
        } else {
            answer(std::nullopt);
        }
    });
    dialog->show();
}

bool QtBrowser::isOpenable(std::string_view address) {
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl url(utf8(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool QtBrowser::openUrl(std::string_view address) {
    if (!isOpenable(address)) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl(utf8(address), QUrl::StrictMode));
}

SoundBank::SoundBank() = default;

void SoundBank::load() {
    if (loaded_) {
        return;
    }
    // Set before the device check, so a missing audio output is remembered and not looked up again
    // on later plays.
    loaded_ = true;
    hasAudio_ = !QMediaDevices::audioOutputs().isEmpty();
    if (!hasAudio_) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        auto effect = std::make_unique<QSoundEffect>();
        // The file names count from 1: slot 0 holds sound1.wav and slot 3 holds sound4.wav.
        effect->setSource(QUrl(QStringLiteral("qrc:/sounds/sound%1.wav").arg(i + 1)));
        effect->setLoopCount(1);
        effects_[static_cast<std::size_t>(i)] = std::move(effect);
    }
}

SoundBank::~SoundBank() = default;

void SoundBank::play(app::GameSound sound) {
    load();
    if (!hasAudio_) {
        return;
    }
    // Sound 1 uses slot 0. A value of 0 becomes -1 and wraps to a huge index, which the upper
    // bound check below rejects.
    const auto index = static_cast<std::size_t>(static_cast<int>(sound) - 1);
    if (index >= effects_.size() || !effects_[index]) {
        return;
    }
    // A new sound cuts off one still playing.
    for (auto& effect : effects_) {
        if (effect && effect->isPlaying()) {
            effect->stop();
        }
    }
    effects_[index]->play();
}

}  // namespace zarn::ui
