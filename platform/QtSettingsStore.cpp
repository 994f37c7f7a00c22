/*
 * Keeps settings as text in an INI file through QSettings, with keys and values taken as UTF-8.
 * Each change is written out at once by persist(), not left to the event loop.
 */
#include "platform/QtSettingsStore.h"

#include <QFile>

namespace zarn::platform {

namespace {
QString keyOf(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }
}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Dunravelo"),
                                            QStringLiteral("ZarnOkey"))) {}

QtSettingsStore::QtSettingsStore(const QString& iniPath)
    : settings_(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

std::optional<std::string> QtSettingsStore::text(std::string_view key) const {
    const QVariant value = settings_->value(keyOf(key));
    // A missing key gives nullopt, while a key stored with an empty value gives an empty string.
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

void QtSettingsStore::setText(std::string_view key, std::string_view value) {
    settings_->setValue(keyOf(key), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
    persist();
}

void QtSettingsStore::remove(std::string_view key) {
    settings_->remove(keyOf(key));
    persist();
}

void QtSettingsStore::persist() {
    // Written out first, since the file may not exist until then and permissions need a file.
    settings_->sync();
    QFile::setPermissions(settings_->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace zarn::platform
