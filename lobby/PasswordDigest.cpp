/*
 * Hashes the password's bytes in one call, without copying them first; an empty password also
 * yields 64 digits.
 */
#include "lobby/PasswordDigest.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace zarn::lobby {

std::string PasswordDigest(std::string_view password) {
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(password.data(), static_cast<qsizetype>(password.size())), QCryptographicHash::Sha256);
    return hash.toHex().toStdString();
}

}  // namespace zarn::lobby
