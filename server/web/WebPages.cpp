/*
 * Builds the site's HTML pages as UTF-8 bytes from data the caller has already gathered; nothing
 * is stored between calls. Each builder puts together a body and hands it to page(), which adds
 * the shared head, navigation and heading. Text comes in two forms: std::string in the wire's code
 * page, which must be decoded, and QString, which is ready to use. page() escapes the title but
 * inserts the body as it is, so each builder has to escape the outside text it puts in a body.
 */
#include "server/web/WebPages.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>

#include "net/WebLinks.h"
#include "net/Cp1254.h"

namespace zarn::server::web {

namespace {

// Gives integers of different widths one string form, so they can stand beside text in a single
// arg() call with several strings.
QString number(long long value) {
    return QString::number(value);
}

// Decodes without escaping. Use it where the text is escaped later, as a page title is; for text
// going straight into a body use escapeWire.
QString fromWire(const std::string& wireText) {
    return QString::fromStdString(text::utf8(wireText));
}

// Address and name go in through one arg() call, which does not search inserted text for markers.
// With chained calls, a percent code in the address that begins with %1 or %2 could be taken for a
// marker and replaced by the name.
QString profileLink(const std::string& wireName) {
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(escapeHtml(profileAddress(wireName)), escapeWire(wireName));
}

// Takes seconds since the Unix epoch and shows them in UTC whatever the server's time zone: 0
// gives 01.01.1970 00:00 (UTC). A zero that means "never" has to be caught by the caller, as
// profilePage does for lastSeen.
QString dateTime(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("dd.MM.yyyy HH:mm")) +
           QStringLiteral(" (UTC)");
}

}  // namespace

// The order matters: the single quote is replaced last, because its code holds an ampersand that
// toHtmlEscaped would escape a second time. For the same reason, text must pass through here only
// once.
QString escapeHtml(const QString& text) {
    // Qt escapes &, <, > and "; a single quote is escaped too, for attributes in either quote.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString escapeWire(const std::string& wireText) {
    return escapeHtml(fromWire(wireText));
}

// The encoder gets the name's wire bytes, not UTF-8, so whoever reads the b parameter must take it
// as code page text. The result is not yet escaped for HTML; profileLink does that when it writes
// the attribute.
QString profileAddress(const std::string& wireName) {
    return QStringLiteral("/bilgi.php?b=") + QString::fromStdString(net::percentEncodeQueryValue(wireName));
}

// The title is plain text, escaped here and used in both the title element and the heading. The
// body must be finished HTML. Both go in through one arg() call, so a percent sign followed by a
// digit in a player's text stays as it is.
QByteArray page(const QString& title, const QString& body) {
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"tr\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%1 - Zarn Okey</title>\n<link rel=\"stylesheet\" href=\"/site.css\">\n"
            "</head>\n<body>\n<header><a href=\"/\"><img src=\"/banner.png\" width=\"468\" "
            "height=\"60\" alt=\"Zarn Okey\"></a>\n<nav><a href=\"/\">Ana sayfa</a> "
            "<a href=\"/kayit.php\">Yeni Kullanıcı Oluştur</a> "
            "<a href=\"/surum.php\">Sürüm notları</a></nav></header>\n<main>\n<h1>%1</h1>\n%2"
            "</main>\n</body>\n</html>\n")
            .arg(escapeHtml(title), body);
    return html.toUtf8();
}

// Each of the three lists has its own sentence for when it is empty, so no empty list or table is
// written. Entries appear in the order the caller supplies; nothing is sorted or cut short here.
QByteArray homePage(const HomeData& data) {
    QString body;
    body += QStringLiteral("<section id=\"cevrimici\">\n<h2>Çevrimiçi oyuncular (%1)</h2>\n")
                .arg(data.online.size());
    if (data.online.empty()) {
        body += QStringLiteral("<p>Şu anda kimse bağlı değil.</p>\n");
    } else {
        body += QStringLiteral("<ul>\n");
        for (const OnlineUser& user : data.online) {
            // An empty table name means the player is in the lobby. The name is escaped before it
            // is joined to the fixed text, since arg() itself escapes nothing.
            body += QStringLiteral("<li>%1 (%2)%3</li>\n")
                        .arg(profileLink(user.name), number(user.rating),
                             user.table.empty() ? QStringLiteral(" - lobide")
                                                : QStringLiteral(" - masa: ") + escapeWire(user.table));
        }
        body += QStringLiteral("</ul>\n");
    }
    body += QStringLiteral("</section>\n<section id=\"masalar\">\n<h2>Açık masalar (%1)</h2>\n")
                .arg(data.tables.size());
    if (data.tables.empty()) {
        body += QStringLiteral("<p>Açık masa yok.</p>\n");
    } else {
        body += QStringLiteral(
            "<table>\n<thead><tr><th>Masa</th><th>Oyun</th><th>Oturan</th><th>Masadaki</th>"
            "<th>En az puan</th><th>Durum</th></tr></thead>\n<tbody>\n");
        for (const TableSummary& t : data.tables) {
            QString kind = t.paired ? QStringLiteral("Eşli") : QStringLiteral("Tekli");
            if (t.password) {
                kind += QStringLiteral(", şifreli");
            }
            if (t.goldOnly) {
                kind += QStringLiteral(", Gold");
            }
            // The 4 after the slash is fixed text, while seated and users are separate counts: 2
            // seated and 5 users show as 2/4 and 5.
            body += QStringLiteral(
                        "<tr><td>%1</td><td>%2</td><td>%3/4</td><td>%4</td><td>%5</td><td>%6</td></tr>\n")
                        .arg(escapeWire(t.name), kind, number(t.seated),
                             number(static_cast<long long>(t.users)), number(t.minimumPoints),
                             t.playing ? QStringLiteral("oyun sürüyor") : QStringLiteral("oyuncu bekliyor"));
        }
        body += QStringLiteral("</tbody>\n</table>\n");
    }
    body += QStringLiteral("</section>\n<section id=\"enler\">\n<h2>En yüksek puanlı oyuncular</h2>\n");
    if (data.top.empty()) {
        body += QStringLiteral("<p>Henüz kayıtlı oyuncu yok.</p>\n");
    } else {
        body += QStringLiteral("<ol>\n");
        for (const auto& [name, rating] : data.top) {
            body += QStringLiteral("<li>%1 (%2)</li>\n").arg(profileLink(name), number(rating));
        }
        body += QStringLiteral("</ol>\n");
    }
    body += QStringLiteral(
        "</section>\n<section>\n<h2>Bağlantılar</h2>\n<ul>\n"
        "<li><a href=\"/kayit.php\">Yeni Kullanıcı Oluştur</a></li>\n"
        "<li><a href=\"/surum.php\">Son sürümü mü kullanıyorum?</a></li>\n</ul>\n</section>\n");
    return page(QStringLiteral("Zarn Okey"), body);
}

// Serves both the first visit and a refused form: an empty message leaves out the alert, and the
// name is put back in its box. The passwords are not parameters, so they must be typed again. The
// token returns in the jeton field of the post. All three arguments are plain text and are escaped
// here.
QByteArray registrationPage(const QString& name, const QString& message, const QString& token) {
    QString body;
    if (!message.isEmpty()) {
        body += QStringLiteral("<p class=\"hata\" role=\"alert\">%1</p>\n").arg(escapeHtml(message));
    }
    body += QStringLiteral(
                "<form method=\"post\" action=\"/kayit.php\">\n"
                "<input type=\"hidden\" name=\"jeton\" value=\"%1\">\n"
                "<p><label for=\"ad\">Kullanıcı adı</label>\n"
                "<input id=\"ad\" name=\"ad\" maxlength=\"23\" autocomplete=\"username\" value=\"%2\" "
                "required></p>\n"
                "<p><label for=\"parola\">Parola</label>\n"
                "<input id=\"parola\" name=\"parola\" type=\"password\" maxlength=\"23\" "
                "autocomplete=\"new-password\" required></p>\n"
                "<p><label for=\"parola2\">Parola (tekrar)</label>\n"
                "<input id=\"parola2\" name=\"parola2\" type=\"password\" maxlength=\"23\" "
                "autocomplete=\"new-password\" required></p>\n"
                "<p><button type=\"submit\">Kaydol</button></p>\n</form>\n"
                "<p class=\"not\">Kullanıcı adı 3 ile 23 karakter arasında olur; harfler, rakamlar ve - + _ "
                "kullanılabilir. Büyük harfler ve Türkçe harfler, oyundaki gibi küçük ve düz harfe çevrilir "
                "(Ç → c, Ğ → g, İ → i, Ö → o, Ş → s, Ü → u).</p>\n")
                .arg(escapeHtml(token), escapeHtml(name));
    return page(QStringLiteral("Yeni Kullanıcı Oluştur"), body);
}

QByteArray registeredPage(const std::string& wireName) {
    return page(
        QStringLiteral("Hesabınız oluşturuldu"),
        QStringLiteral("<p class=\"tamam\" role=\"status\">Hesabınız oluşturuldu. Oyuna <strong>%1</strong> "
                       "adıyla ve seçtiğiniz parolayla hemen girebilirsiniz.</p>\n<p>%2</p>\n")
            .arg(escapeWire(wireName), profileLink(wireName)));
}

// Compares the version asked about with the newest one known, then lists the notes, marking those
// newer than the visitor's. With 200712091 as the newest, asking for 200711010 gives the "newer
// version exists" verdict and marks each note above 200711010.
QByteArray versionPage(const QString& asked, const ReleaseNotes& notes) {
    QString body;
    bool ok = false;
    const std::uint64_t version = asked.toULongLong(&ok);
    const std::optional<std::uint64_t> newest = notes.newest();
    QString verdict;
    // This test comes first because the branches below read *newest, which must hold a value. The
    // empty text is tested before ok, since it fails to parse too and would otherwise be reported
    // as a number not understood.
    if (!newest) {
        verdict = QStringLiteral("Bu sunucuda sürüm bilgisi yok.");
    } else if (asked.isEmpty()) {
        verdict = QStringLiteral("En yeni sürüm: %1.").arg(*newest);
    } else if (!ok) {
        verdict = QStringLiteral("Sürüm numarası anlaşılamadı: %1. En yeni sürüm: %2.")
                      .arg(escapeHtml(asked))
                      .arg(*newest);
    } else if (version == *newest) {
        verdict = QStringLiteral("Son sürümü kullanıyorsunuz (%1).").arg(version);
    } else if (version < *newest) {
        verdict =
            QStringLiteral("Daha yeni bir sürüm var: %1. Sizin sürümünüz: %2.").arg(*newest).arg(version);
    } else {
        verdict = QStringLiteral("Sürümünüz (%1), bu sunucunun bildiği en yeni sürümden (%2) daha yeni.")
                      .arg(version)
                      .arg(*newest);
    }
    body += QStringLiteral("<p class=\"sonuc\" role=\"status\">%1</p>\n").arg(verdict);
    if (!notes.versions.empty()) {
        body += QStringLiteral("<h2>Değişiklikler</h2>\n");
        for (const ReleaseNote& note : notes.versions) {
            // Needs ok because a failed parse leaves version at 0, and then each note with a
            // number above 0 would be marked as missing.
            const bool isNew = ok && note.version > version;
            body += QStringLiteral("<h3%1>Sürüm %2%3%4</h3>\n<ul>\n")
                        .arg(isNew ? QStringLiteral(" class=\"yeni\"") : QString())
                        .arg(note.version)
                        .arg(note.date.isEmpty() ? QString()
                                                 : QStringLiteral(" (") + escapeHtml(note.date) + u')')
                        .arg(isNew ? QStringLiteral(" - sizde yok") : QString());
            for (const QString& change : note.changes) {
                body += QStringLiteral("<li>%1</li>\n").arg(escapeHtml(change));
            }
            body += QStringLiteral("</ul>\n");
        }
    }
    return page(QStringLiteral("Sürüm notları"), body);
}

// Draws the rating after each game as an SVG line, scaled so that the lowest and highest ratings
// touch the bottom and top of the plot. The plot is 536 wide (600 - 52 - 12) and 180 high (220 -
// 14 - 26).
QString ratingChart(const std::vector<RatingPoint>& history) {
    constexpr double kWidth = 600, kHeight = 220, kLeft = 52, kRight = 12, kTop = 14, kBottom = 26;
    // Starting with kStartingRating means the list is never empty. The min and max look-ups,
    // front(), back() and size() - 1 below all depend on that when a player has no games.
    std::vector<int> ratings{kStartingRating};
    for (const RatingPoint& point : history) {
        ratings.push_back(point.rating);
    }
    int low = *std::min_element(ratings.begin(), ratings.end());
    int high = *std::max_element(ratings.begin(), ratings.end());
    // Widens a narrow range, so small changes do not fill the whole height and y() never divides
    // by zero. If low and high are both 1000, the range becomes 990 to 1010 and the line runs
    // through the middle, at 104.
    if (high - low < 20) {
        low -= 10;
        high += 10;
    }
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    // Spreads the points evenly from edge to edge: three ratings fall at 52, 320 and 588. A single
    // one goes in the middle, at 320, because size() - 1 would be a zero divisor.
    const auto x = [&](std::size_t i) {
        return kLeft + (ratings.size() == 1
                            ? plotWidth / 2
                            : plotWidth * static_cast<double>(i) / static_cast<double>(ratings.size() - 1));
    };
    // SVG's y grows downwards, so the distance is measured from high: the highest rating lands at
    // 14 and the lowest at 194.
    const auto y = [&](int rating) {
        return kTop + plotHeight * (high - rating) / static_cast<double>(high - low);
    };
    QString points;
    for (std::size_t i = 0; i < ratings.size(); ++i) {
        // arg() writes a decimal point here whatever the locale; a decimal comma would be read as
        // a separator between coordinates.
        points += QStringLiteral("%1,%2 ").arg(x(i), 0, 'f', 1).arg(y(ratings[i]), 0, 'f', 1);
    }
    // The game count is the history's size, one less than the number of points drawn, because the
    // starting rating is not a game.
    QString svg =
        QStringLiteral(
            "<svg class=\"grafik\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" width=\"%1\" "
            "height=\"%2\" role=\"img\" aria-labelledby=\"grafik-baslik\">\n"
            "<title id=\"grafik-baslik\">Puan grafiği: %3 oyun, ilk puan %4, son puan %5</title>\n"
            "<rect x=\"%6\" y=\"%7\" width=\"%8\" height=\"%9\" fill=\"#f4f7f4\" stroke=\"#9aa89a\"/>\n")
            .arg(kWidth)
            .arg(kHeight)
            .arg(history.size())
            .arg(ratings.front())
            .arg(ratings.back())
            .arg(kLeft)
            .arg(kTop)
            .arg(plotWidth)
            .arg(plotHeight);
    svg += QStringLiteral(
               "<text x=\"%1\" y=\"%2\" text-anchor=\"end\" font-size=\"12\">%3</text>\n"
               "<text x=\"%1\" y=\"%4\" text-anchor=\"end\" font-size=\"12\">%5</text>\n"
               "<text x=\"%6\" y=\"%7\" text-anchor=\"middle\" font-size=\"12\">oyunlar</text>\n")
               .arg(kLeft - 6)
               .arg(kTop + 10)
               .arg(high)
               .arg(kTop + plotHeight)
               .arg(low)
               .arg(kLeft + plotWidth / 2)
               .arg(kHeight - 6);
    svg +=
        QStringLiteral(
            "<polyline class=\"puan\" fill=\"none\" stroke=\"#1f6f3a\" stroke-width=\"2\" points=\"%1\"/>\n")
            .arg(points.trimmed());
    // Marks the latest rating with a dot; with no games this is the only thing seen, since a line
    // through one point has no length.
    svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3.5\" fill=\"#1f6f3a\"/>\n</svg>\n")
               .arg(x(ratings.size() - 1), 0, 'f', 1)
               .arg(y(ratings.back()), 0, 'f', 1);
    return svg;
}

QByteArray profilePage(const PlayerRecord& player, const std::vector<RatingPoint>& history, bool online) {
    // Being online wins over the stored time, and a lastSeen of 0 means the player never entered,
    // so it must not reach dateTime, which would print a date in 1970.
    const QString seen =
        online ? QStringLiteral("şu anda çevrimiçi")
               : (player.lastSeen == 0 ? QStringLiteral("hiç girmedi") : dateTime(player.lastSeen));
    QString body =
        QStringLiteral(
            "<dl class=\"bilgi\">\n"
            "<dt>Puan</dt><dd id=\"puan\">%1</dd>\n"
            "<dt>Oynanan oyun</dt><dd id=\"oyun\">%2</dd>\n"
            "<dt>Kazanılan oyun</dt><dd id=\"kazanilan\">%3</dd>\n"
            "<dt>Normal bitirme</dt><dd id=\"bitirme-normal\">%4</dd>\n"
            "<dt>Okey ile bitirme</dt><dd id=\"bitirme-okey\">%5</dd>\n"
            "<dt>Çift ile bitirme</dt><dd id=\"bitirme-cift\">%6</dd>\n"
            "<dt>Arkadaş sayısı</dt><dd id=\"arkadas\">%7</dd>\n"
            "<dt>Son görülme</dt><dd id=\"son-gorulme\">%8</dd>\n"
            "<dt>Kayıt tarihi</dt><dd>%9</dd>\n</dl>\n")
            .arg(number(player.rating), number(player.games), number(player.wins),
                 number(player.finishesNormal), number(player.finishesOkey), number(player.finishesPairs),
                 number(player.friends), seen, dateTime(player.created));
    body += QStringLiteral("<h2>Puan grafiği</h2>\n") + ratingChart(history);
    // Uses fromWire rather than escapeWire because page() escapes the title; escaping here as well
    // would show the codes to the reader.
    return page(fromWire(player.name), body);
}

QByteArray playerNotFoundPage(const QString& name) {
    return page(QStringLiteral("Oyuncu bulunamadı"),
                QStringLiteral("<p class=\"hata\" role=\"alert\">“%1” adında bir oyuncu yok.</p>\n")
                    .arg(escapeHtml(name)));
}

// Makes a link only from a full http or https address; other text is shown as plain words with
// nothing to click. Either way the reader sees the text as it was typed.
QByteArray chatLinkPage(const QString& text) {
    // An address as a person would paste it: characters a strict address may not hold (quotes,
    // angle brackets) are percent-encoded in the link, and shown as they were typed.
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // One space or control character anywhere is enough to refuse the link, so an address inside a
    // sentence is not picked out.
    const bool blank =
        std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isSpace() || ch < u' '; });
    // Tolerant parsing may repair its input, so the typed text itself must also begin with the
    // scheme and "://". Capitals in the scheme are accepted. Empty text is not a valid URL and
    // ends up as plain text.
    const bool web = !blank && url.isValid() && (scheme == u"http" || scheme == u"https") &&
                     !url.host().isEmpty() &&
                     text.startsWith(scheme + QStringLiteral("://"), Qt::CaseInsensitive);
    if (!web) {
        return page(QStringLiteral("Sohbetteki bağlantı"),
                    QStringLiteral("<p>Sohbette tıklanan yazı:</p>\n<p class=\"yazi\">%1</p>\n")
                        .arg(escapeHtml(text)));
    }
    // The typed text and the encoded address must go in through one arg() call: a typed %2F would
    // otherwise be read as the marker %2 and swallow the address.
    return page(
        QStringLiteral("Zarn Okey'den ayrılıyorsunuz"),
        QStringLiteral(
            "<p>Sohbetteki bağlantı sizi başka bir siteye götürecek:</p>\n"
            "<p class=\"adres\"><code>%1</code></p>\n"
            "<p>Bu adresi bir oyuncu yazdı; Zarn Okey ile bir ilgisi olmayabilir. "
            "Gitmek istiyor musunuz?</p>\n"
            "<p><a class=\"git\" href=\"%2\" rel=\"noopener noreferrer nofollow\">Evet, siteye git</a> "
            "<a href=\"/\">Hayır, ana sayfaya dön</a></p>\n")
            .arg(escapeHtml(text), escapeHtml(url.toString(QUrl::FullyEncoded))));
}

QByteArray notFoundPage() {
    return messagePage(QStringLiteral("Sayfa bulunamadı"), QStringLiteral("Aradığınız sayfa bu sitede yok."));
}

// Takes title and message as plain text: the message is escaped here and the title in page(), so
// callers must not escape either.
QByteArray messagePage(const QString& title, const QString& message) {
    return page(title, QStringLiteral("<p class=\"hata\" role=\"alert\">%1</p>\n").arg(escapeHtml(message)));
}

}  // namespace zarn::server::web
