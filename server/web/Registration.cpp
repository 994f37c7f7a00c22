/*
 * Turns a typed name and two passwords into a refusal message or an account name with its digest,
 * and meters calls per address. The form check judges only the cleaned text. The limiter stands
 * apart: a call first sweeps out refilled buckets, then tops up its own bucket for the time passed
 * and tries to take a token.
 */
#include "server/web/Registration.h"

#include <algorithm>

#include "lobby/PasswordDigest.h"
#include "net/TextRules.h"
#include "net/Cp1254.h"
#include "net/Protocol.h"
#include "server/Commands.h"

namespace zarn::server::web {

RegistrationCheck checkRegistration(const QString& name, const QString& password, const QString& again) {
    RegistrationCheck check;
    // As the client does: the typed text in the wire's code page ("?" for what it cannot hold),
    // lower-cased the Turkish way and made plain, then only the allowed characters.
    const std::string cleanName = net::NormalizeInput(text::wire(name.trimmed().toStdString()));
    const std::string cleanPassword = net::NormalizeInput(text::wire(password.toStdString()));
    const std::string cleanAgain = net::NormalizeInput(text::wire(again.toStdString()));
    // The first test that fails sets the refusal, so a form with several mistakes reports one at a
    // time.
    if (cleanName.empty()) {
        check.refusal = QStringLiteral("Kullanıcı adı boş olamaz.");
    } else if (!net::IsAllowedText(cleanName)) {
        check.refusal = QStringLiteral("Kullanıcı adı geçersiz karakterler içeriyor!");
    } else if (cleanName.size() < 3 || cleanName.size() > net::kMaxNameLength) {
        check.refusal = QStringLiteral("Kullanıcı adı 3 ile 23 karakter arasında olmalı.");
    } else if (cleanName.rfind("bot+", 0) == 0 || !isValidName(cleanName)) {
        check.refusal =
            QStringLiteral("Bu kullanıcı adı alınamaz: \"bot+\" ile başlayan adlar sunucunun botlarınındır.");
    } else if (cleanPassword != cleanAgain) {
        check.refusal = QStringLiteral("Parolalar birbirini tutmuyor.");
    } else if (!net::IsAllowedText(cleanPassword)) {
        check.refusal = QStringLiteral("Parola geçersiz karakterler içeriyor!");
    } else if (cleanPassword.size() < static_cast<std::size_t>(kMinPasswordLength)) {
        check.refusal = QStringLiteral("Parola çok kısa: en az %1 karakter olmalı.").arg(kMinPasswordLength);
    } else if (cleanPassword.size() > net::kMaxNameLength) {
        check.refusal = QStringLiteral("Parola çok uzun: en fazla 23 karakter olabilir.");
    }
    // Filled in on a refusal too, so callers must test refusal, not name; digest stays empty in
    // that case.
    check.name = cleanName;
    if (check.refusal.isEmpty()) {
        check.digest = lobby::PasswordDigest(cleanPassword);
    }
    return check;
}

bool RateLimiter::allow(const std::string& address, std::int64_t nowMs) {
    forgetFull(nowMs);
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(burst_), nowMs});
    Bucket& bucket = it->second;
    // With burst 3 and an interval of 1000 ms, three calls at 0 ms leave 0 tokens; at 500 ms there
    // is 0.5 and the call is refused; at 1000 ms there is 1 and it passes. The time moves on after
    // a refusal too, since tokens already holds the fraction.
    if (!fresh) {
        bucket.tokens = std::min<double>(burst_, bucket.tokens + static_cast<double>(nowMs - bucket.at) /
                                                                     static_cast<double>(intervalMs_));
        bucket.at = nowMs;
    }
    if (bucket.tokens < 1.0) {
        return false;
    }
    bucket.tokens -= 1.0;
    return true;
}

void RateLimiter::forgetFull(std::int64_t nowMs) {
    // At most once per refill interval: a bucket untouched for burst intervals is full again.
    if (nowMs - lastSweep_ < intervalMs_) {
        return;
    }
    lastSweep_ = nowMs;
    // With burst 3 and 1000 ms, 3000 ms refills even an empty bucket; erasing it changes nothing,
    // as a new one starts full.
    const std::int64_t fullAfter = intervalMs_ * burst_;
    std::erase_if(buckets_, [&](const auto& entry) { return nowMs - entry.second.at >= fullAfter; });
}

}  // namespace zarn::server::web
