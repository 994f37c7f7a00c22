/*
 * Checks a node's bus address, password source and name before they are used. A failed check of
 * the address or password file yields no settings and leaves one message in *error, so error must
 * point to a string; success leaves it untouched.
 */
#include "server/cluster/NodeOptions.h"

#include <QFile>
#include <QUrl>

namespace zarn::server::cluster {

std::optional<RedisBus::Settings> busSettings(const QString& url, const QString& passwordFile, QString* error) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("redis") || parsed.host().isEmpty() ||
        (!parsed.path().isEmpty() && parsed.path() != QLatin1String("/"))) {
        *error = "--bus must be redis://host:port";
        return std::nullopt;
    }
    if (!parsed.password().isEmpty() || !parsed.userName().isEmpty()) {
        *error = "--bus must not carry a password: put it in --bus-password-file or ZARN_BUS_PASSWORD";
        return std::nullopt;
    }
    RedisBus::Settings settings;
    settings.host = parsed.host();
    settings.port = parsed.port(6379);
    if (!passwordFile.isEmpty()) {
        QFile file(passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = "cannot read the bus password file " + passwordFile;
            return std::nullopt;
        }
        QByteArray password = file.readLine();
        // Only line ends are cut, so a trailing space stays part of the password. An empty first
        // line leaves it empty, which RedisBus takes as no AUTH.
        while (password.endsWith('\n') || password.endsWith('\r')) {
            password.chop(1);
        }
        settings.password = password;
    } else {
        settings.password = qgetenv("ZARN_BUS_PASSWORD");
    }
    return settings;
}

bool isValidNodeName(const std::string& name) {
    if (name.empty() || name.size() > 32) {
        return false;
    }
    // Plain ASCII ranges keep the answer independent of the locale; "node.1" fails at the dot.
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace zarn::server::cluster
