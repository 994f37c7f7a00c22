#pragma once
// SettingsPort on QSettings, under organisation "Dunravelo" and application "ZarnOkey", or in an
// INI file of its own (a separate profile, as local play uses). The file is kept readable by the
// user alone, since it may hold the remembered password digest.

#include <QSettings>
#include <QString>

#include <memory>

#include "app/Ports.h"

namespace zarn::platform {

class QtSettingsStore final : public app::SettingsPort {
public:
    /// The user's own settings.
    QtSettingsStore();
    /// A profile of its own in `iniPath`.
    explicit QtSettingsStore(const QString& iniPath);

    std::optional<std::string> text(std::string_view key) const override;
    void setText(std::string_view key, std::string_view value) override;
    void remove(std::string_view key) override;

    QString fileName() const { return settings_->fileName(); }

private:
    void persist();
    std::unique_ptr<QSettings> settings_;
};

}  // namespace zarn::platform
