// The web site's handlers, in-process, over a loopback port: every page, every registration
// refusal, forgery and rate limits, request caps, escaping, and an account made through the form
// logging in over the wire with the client's own code (the game server runs without open
// registration). Time for the rate limits is injected; every wait is bounded.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "server/NetworkServer.h"
#include "server/SqliteAccountStore.h"
#include "server/web/WebServer.h"
#include "support/WireLogin.h"

namespace zarn::server::web {
namespace {

struct Response {
    int status = 0;
    QByteArray head;  // status line and headers
    QString body;
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                return line.mid(colon + 1).trimmed();
            }
        }
        return {};
    }
};

// One request on a fresh connection; the answer is read until its Content-Length is complete or
// the server closes. status 0: no answer within the time.
Response exchange(quint16 port, const QByteArray& raw) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5'000)) {
        return {};
    }
    socket.write(raw);
    QByteArray bytes;
    const auto complete = [&] {
        bytes += socket.readAll();
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0) {
            return socket.state() == QAbstractSocket::UnconnectedState;
        }
        const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
        const auto match = length.match(QString::fromLatin1(bytes.left(end)));
        return socket.state() == QAbstractSocket::UnconnectedState ||
               (match.hasMatch() && bytes.size() - end - 4 >= match.captured(1).toLongLong());
    };
    [[maybe_unused]] const bool done =
        QTest::qWaitFor(complete, 10'000);  // a short answer shows in the checks
    Response response;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) {
        return response;
    }
    response.head = bytes.left(end);
    response.status = response.head.mid(9, 3).toInt();
    response.body = QString::fromUtf8(bytes.mid(end + 4));
    return response;
}

Response get(quint16 port, const QByteArray& target, const QByteArray& extra = {}) {
    return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n");
}

Response post(quint16 port, const QByteArray& target, const QByteArray& body, const QByteArray& extra = {}) {
    return exchange(port, "POST " + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                              "application/x-www-form-urlencoded\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body);
}

QByteArray formField(const QString& value) {
    return QUrl::toPercentEncoding(value);
}

class WebSite : public ::testing::Test {
protected:
    // Room for every case of a table from one address; the limits have tests of their own.
    void SetUp() override {
        WebConfig config;
        config.registrationBurst = 100;
        start(config);
    }

    void start(WebConfig web) {
        accounts = SqliteAccountStore::open(":memory:", false, nullptr);
        ASSERT_TRUE(accounts);
        EngineConfig config;
        config.hashCost = HashCost::Minimal;  // no open registration: accounts come from the form
        config.seed = 3;
        game = std::make_unique<NetworkServer>(config, *accounts, 16);
        ASSERT_TRUE(game->listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(notes.isValid());
        const QString notesPath = notes.filePath(QStringLiteral("surum.txt"));
        QFile file(notesPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("sürüm 200712091 2007-12-09\n- Yeni <masa> düzeni\nsürüm 200701011\n- İlk\n")
                .toUtf8());
        file.close();
        web.notesPath = notesPath;
        web.hashCost = HashCost::Minimal;
        web.clock = [this] { return nowMs; };
        site = std::make_unique<WebServer>(web, *accounts, game->engine());
        ASSERT_TRUE(site->listen(QHostAddress::LocalHost, 0));
        port = site->port();
    }

    // The form's cookie and token, as a browser gets them.
    std::pair<QByteArray, QByteArray> formSession() {
        const Response form = get(port, "/kayit.php");
        const QByteArray cookie = form.header("Set-Cookie").split(';').front();
        const QRegularExpression token(QStringLiteral("name=\"jeton\" value=\"([0-9a-f]+)\""));
        return {cookie, token.match(form.body).captured(1).toLatin1()};
    }

    Response submit(const QString& name, const QString& password, const QString& again) {
        const auto [cookie, token] = formSession();
        return post(port, "/kayit.php",
                    "jeton=" + token + "&ad=" + formField(name) + "&parola=" + formField(password) +
                        "&parola2=" + formField(again),
                    "Cookie: " + cookie + "\r\n");
    }

    std::int64_t nowMs = 1'000;
    QTemporaryDir notes;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<NetworkServer> game;
    std::unique_ptr<WebServer> site;
    quint16 port = 0;
};

TEST_F(WebSite, EveryPageAnswersWithItsStatusTypeAndSafetyHeaders) {
    ASSERT_TRUE(accounts->create({"ali", "x", 1620, false}));
    struct Case {
        QByteArray target;
        int status;
        QByteArray type;
        QString contains;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8", QStringLiteral("En yüksek puanlı oyuncular")},
        {"/kayit.php", 200, "text/html; charset=utf-8", QStringLiteral("name=\"parola2\"")},
        {"/surum.php?s=200712091", 200, "text/html; charset=utf-8",
         QStringLiteral("Son sürümü kullanıyorsunuz")},
        {"/surum.php?s=200701011", 200, "text/html; charset=utf-8",
         QStringLiteral("Daha yeni bir sürüm var: 200712091")},
        {"/surum.php?s=abc", 200, "text/html; charset=utf-8",
         QStringLiteral("Sürüm numarası anlaşılamadı: abc")},
        {"/bilgi.php?b=ali", 200, "text/html; charset=utf-8", QStringLiteral("<dd id=\"puan\">1620</dd>")},
        {"/bilgi.php?b=veli", 404, "text/html; charset=utf-8",
         QStringLiteral("“veli” adında bir oyuncu yok.")},
        {"/k.php?k=ilan", 200, "text/html; charset=utf-8", QStringLiteral("<p class=\"yazi\">ilan</p>")},
        {"/yok.php", 404, "text/html; charset=utf-8", QStringLiteral("Sayfa bulunamadı")},
        {"/r.swf", 200, "image/png", QString()},
        {"/banner.png", 200, "image/png", QString()},
        {"/site.css", 200, "text/css; charset=utf-8", QStringLiteral("svg.grafik")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const Response r = get(port, c.target);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.header("Content-Type"), c.type);
        EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
        EXPECT_TRUE(r.header("Content-Security-Policy").startsWith("default-src 'none'"));
        EXPECT_EQ(r.header("X-Frame-Options"), "DENY");
        EXPECT_TRUE(r.body.contains(c.contains));
    }
    // The version notes escape what the file says.
    EXPECT_TRUE(get(port, "/surum.php?s=1").body.contains(QStringLiteral("Yeni &lt;masa&gt; düzeni")));
}

TEST_F(WebSite, OnlyGetAndTheFormsPostAreAnswered) {
    const Response put =
        exchange(port, "PUT /kayit.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(put.status, 405);
    EXPECT_EQ(put.header("Allow"), "GET, POST");
    EXPECT_EQ(post(port, "/bilgi.php?b=ali", "x=1").status, 405);
}

TEST_F(WebSite, QueryTextIsEscapedAndAChatLinkNeverRedirects) {
    struct Case {
        QByteArray query;
        QString shown;  // the escaped text on the page
        bool asks;      // the page asks before leaving
    } cases[] = {
        {"%22%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E",
         QStringLiteral("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;"), false},
        {"javascript%3Aalert(1)", QStringLiteral("javascript:alert(1)"), false},
        {"http%3A%2F%2Fexample.com%2F%3Fa%3D1%26b%3D%22%3E%3Cscript%3E",
         QStringLiteral("http://example.com/?a=1&amp;b=&quot;&gt;&lt;script&gt;"), true},
        {"%C3%A7ay%20saati", QStringLiteral("çay saati"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        const Response r = get(port, "/k.php?k=" + c.query);
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.header("Location").isEmpty());
        EXPECT_TRUE(r.header("Refresh").isEmpty());
        EXPECT_FALSE(r.body.contains(QStringLiteral("<script")));
        EXPECT_FALSE(r.body.contains(QStringLiteral("http-equiv")));
        EXPECT_TRUE(r.body.contains(c.shown));
        EXPECT_EQ(r.body.contains(QStringLiteral("Gitmek istiyor musunuz?")), c.asks);
        EXPECT_FALSE(r.body.contains(QStringLiteral("href=\"javascript")));
    }
    const Response profile = get(port, "/bilgi.php?b=%3Cb%3E%27x");
    EXPECT_EQ(profile.status, 404);
    EXPECT_TRUE(profile.body.contains(QStringLiteral("&lt;b&gt;&#39;x")));
}

TEST_F(WebSite, EveryRefusalHasItsMessageKeepsTheNameAndDropsThePasswords) {
    ASSERT_TRUE(accounts->create({"ayse", "x", 1500, false}));
    struct Case {
        QString name, password, again;
        int status;
        QString message;
    } cases[] = {
        {QStringLiteral("ayse"), QStringLiteral("gizli123"), QStringLiteral("gizli123"), 409,
         QStringLiteral("Bu kullanıcı adı alınmış")},
        {QStringLiteral("AYŞE"), QStringLiteral("gizli123"), QStringLiteral("gizli123"), 409,
         QStringLiteral("Bu kullanıcı adı alınmış")},
        {QStringLiteral("ali veli"), QStringLiteral("gizli123"), QStringLiteral("gizli123"), 422,
         QStringLiteral("Kullanıcı adı geçersiz karakterler içeriyor!")},
        {QStringLiteral("al"), QStringLiteral("gizli123"), QStringLiteral("gizli123"), 422,
         QStringLiteral("Kullanıcı adı 3 ile 23 karakter arasında olmalı.")},
        {QStringLiteral("bot+7"), QStringLiteral("gizli123"), QStringLiteral("gizli123"), 422,
         QStringLiteral("Bu kullanıcı adı alınamaz")},
        {QStringLiteral("mehmet"), QStringLiteral("gizli123"), QStringLiteral("gizli124"), 422,
         QStringLiteral("Parolalar birbirini tutmuyor.")},
        {QStringLiteral("mehmet"), QStringLiteral("kisa"), QStringLiteral("kisa"), 422,
         QStringLiteral("Parola çok kısa: en az 6 karakter olmalı.")},
        {QStringLiteral("mehmet"), QStringLiteral("gizli 123"), QStringLiteral("gizli 123"), 422,
         QStringLiteral("Parola geçersiz karakterler içeriyor!")},
        {QStringLiteral("\"><script>"), QStringLiteral("gizli123"), QStringLiteral("gizli123"), 422,
         QStringLiteral("Kullanıcı adı geçersiz karakterler içeriyor!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        const Response r = submit(c.name, c.password, c.again);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.body.contains(c.message));
        EXPECT_TRUE(r.body.contains(
            QStringLiteral("name=\"ad\" maxlength=\"23\" autocomplete=\"username\" value=\"") +
            c.name.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;")) + u'"'));
        EXPECT_FALSE(r.body.contains(QStringLiteral("value=\"") + c.password + u'"'));
        EXPECT_FALSE(r.body.contains(QStringLiteral("<script>")));
        // A refused form comes back with a token, ready to be sent again.
        EXPECT_TRUE(
            r.body.contains(QRegularExpression(QStringLiteral("name=\"jeton\" value=\"[0-9a-f]{64}\""))));
    }
    EXPECT_FALSE(accounts->find("mehmet"));
}

TEST_F(WebSite, AFormWithoutItsTokenCookieOrOriginIsRefused) {
    const auto [cookie, token] = formSession();
    const auto [otherCookie, otherToken] = formSession();
    const QByteArray fields = "&ad=zeynep&parola=gizli123&parola2=gizli123";
    struct Case {
        const char* what;
        QByteArray body;
        QByteArray extra;
    } cases[] = {
        {"no token", fields.mid(1), "Cookie: " + cookie + "\r\n"},
        {"no cookie", "jeton=" + token + fields, {}},
        {"another form's token", "jeton=" + otherToken + fields, "Cookie: " + cookie + "\r\n"},
        {"another site", "jeton=" + token + fields,
         "Cookie: " + cookie + "\r\nOrigin: http://evil.example\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Response r = post(port, "/kayit.php", c.body, c.extra);
        EXPECT_EQ(r.status, 403);
        EXPECT_TRUE(r.body.contains(QStringLiteral("Formun süresi dolmuş")));
    }
    EXPECT_FALSE(accounts->find("zeynep"));
    EXPECT_EQ(
        post(port, "/kayit.php", "jeton=" + otherToken + fields, "Cookie: " + otherCookie + "\r\n").status,
        201);
}

// The account logs in from the client at once, with the password as the client cleans it.
TEST_F(WebSite, AnAccountMadeByTheFormLogsInOverTheWire) {
    const Response r =
        submit(QStringLiteral("Çağrı"), QStringLiteral("GizliŞifre"), QStringLiteral("GizliŞifre"));
    ASSERT_EQ(r.status, 201);
    EXPECT_TRUE(r.body.contains(QStringLiteral("<strong>cagri</strong>")));
    const std::optional<std::string> ok =
        testsupport::wireLogin("127.0.0.1", game->port(), "cagri", "gizlisifre");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->rfind("ok ", 0), 0U) << *ok;
    const std::optional<std::string> wrong =
        testsupport::wireLogin("127.0.0.1", game->port(), "cagri", "baska123");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->substr(0, 1), "0");
    // Registered once: the same name again is taken.
    EXPECT_EQ(submit(QStringLiteral("cagri"), QStringLiteral("gizli123"), QStringLiteral("gizli123")).status,
              409);
}

TEST_F(WebSite, TheProfileShowsTheStatisticsAndTheRatingChart) {
    ASSERT_TRUE(accounts->create({"ali", "x", 1500, false}));
    ASSERT_TRUE(accounts->create({"veli", "x", 1500, false}));
    ASSERT_TRUE(accounts->addFriendship("ali", "veli"));
    ASSERT_TRUE(accounts->recordGame({{"ali", 1512, true}, {"veli", 1488, false}}));
    ASSERT_TRUE(accounts->recordGame({{"ali", 1506, false}}));
    ASSERT_TRUE(accounts->setRatings({{"ali", 1506}}));
    ASSERT_TRUE(accounts->recordFinish("ali", FinishCategory::Okey));
    ASSERT_TRUE(accounts->recordFinish("ali", FinishCategory::Pairs));
    ASSERT_TRUE(accounts->recordFinish("ali", FinishCategory::Pairs));
    const Response r = get(port, "/bilgi.php?b=ali");
    ASSERT_EQ(r.status, 200);
    for (const QString& shown :
         {QStringLiteral("<dd id=\"puan\">1506</dd>"), QStringLiteral("<dd id=\"oyun\">2</dd>"),
          QStringLiteral("<dd id=\"kazanilan\">1</dd>"), QStringLiteral("<dd id=\"bitirme-normal\">0</dd>"),
          QStringLiteral("<dd id=\"bitirme-okey\">1</dd>"), QStringLiteral("<dd id=\"bitirme-cift\">2</dd>"),
          QStringLiteral("<dd id=\"arkadas\">1</dd>"),
          QStringLiteral("<dd id=\"son-gorulme\">hiç girmedi</dd>"),
          QStringLiteral("Puan grafiği: 2 oyun, ilk puan 1500, son puan 1506")}) {
        EXPECT_TRUE(r.body.contains(shown)) << shown.toStdString();
    }
    // The starting rating and one point per game; the highest rating at the top of the plot.
    const QRegularExpression polyline(QStringLiteral("<polyline[^>]*points=\"([^\"]+)\""));
    const QStringList points = polyline.match(r.body).captured(1).split(u' ');
    ASSERT_EQ(points.size(), 3);
    EXPECT_LT(points[1].section(u',', 1).toDouble(), points[2].section(u',', 1).toDouble());
    EXPECT_LT(points[2].section(u',', 1).toDouble(), points[0].section(u',', 1).toDouble());
}

TEST_F(WebSite, TheHomePageListsWhoIsOnlineAndTheTopPlayers) {
    ASSERT_TRUE(accounts->create({"ali", "x", 1700, false}));
    ASSERT_TRUE(accounts->create({"veli", "x", 1600, false}));
    const Response r = get(port, "/");
    const qsizetype ali = r.body.indexOf(QStringLiteral("<a href=\"/bilgi.php?b=ali\">ali</a> (1700)"));
    const qsizetype veli = r.body.indexOf(QStringLiteral("<a href=\"/bilgi.php?b=veli\">veli</a> (1600)"));
    EXPECT_GE(ali, 0);
    EXPECT_GT(veli, ali);
    EXPECT_TRUE(r.body.contains(QStringLiteral("Şu anda kimse bağlı değil.")));
    EXPECT_TRUE(r.body.contains(QStringLiteral("Açık masa yok.")));
}

class WebSiteLimits : public WebSite {
protected:
    void SetUp() override {
        WebConfig config;
        config.registrationBurst = 2;
        config.registrationIntervalMs = 60'000;
        config.requestBurst = 12;
        config.requestIntervalMs = 1'000;
        config.maxRequestBytes = 4 * 1024;
        start(config);
    }
};

TEST_F(WebSiteLimits, RegistrationsPerAddressAreRateLimited) {
    EXPECT_EQ(submit(QStringLiteral("al"), QStringLiteral("gizli123"), QStringLiteral("gizli123")).status,
              422);
    EXPECT_EQ(submit(QStringLiteral("ali"), QStringLiteral("gizli123"), QStringLiteral("gizli123")).status,
              201);
    const Response third =
        submit(QStringLiteral("veli"), QStringLiteral("gizli123"), QStringLiteral("gizli123"));
    EXPECT_EQ(third.status, 429);
    EXPECT_TRUE(third.body.contains(QStringLiteral("çok fazla kayıt denemesi")));
    EXPECT_TRUE(third.body.contains(QStringLiteral("value=\"veli\"")));
    EXPECT_FALSE(accounts->find("veli"));
    nowMs += 60'000;  // one more registration after one interval
    EXPECT_EQ(submit(QStringLiteral("veli"), QStringLiteral("gizli123"), QStringLiteral("gizli123")).status,
              201);
}

TEST_F(WebSiteLimits, RequestsPerAddressAreRateLimited) {
    for (int k = 0; k < 12; ++k) {
        ASSERT_EQ(get(port, "/").status, 200) << k;
    }
    const Response tooMany = get(port, "/bilgi.php?b=ali");
    EXPECT_EQ(tooMany.status, 429);
    EXPECT_EQ(tooMany.header("Retry-After"), "10");
    EXPECT_TRUE(tooMany.body.contains(QStringLiteral("çok fazla istek")));
    nowMs += 1'000;  // one request more per second
    EXPECT_EQ(get(port, "/").status, 200);
    EXPECT_EQ(get(port, "/").status, 429);
}

TEST_F(WebSiteLimits, AnOversizedRequestIsRefusedAndTheSiteGoesOn) {
    const QByteArray body(64 * 1024, 'a');
    const Response big = post(port, "/kayit.php", "ad=" + body);
    EXPECT_EQ(big.status, 413);
    const Response headers =
        exchange(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + body + "\r\n\r\n");
    EXPECT_EQ(headers.status, 413);
    EXPECT_EQ(get(port, "/").status, 200);
}

}  // namespace
}  // namespace zarn::server::web
