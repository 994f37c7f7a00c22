#pragma once
// The web site's pages as UTF-8 HTML, built from plain data. Nothing here touches a socket or the
// database, so every page and every escape is tested on its own. Every text that comes from a user
// or a request goes through escapeHtml; the pages hold no script and no inline style (the content
// security policy forbids both), and the rating chart is inline SVG markup.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "server/AccountStore.h"
#include "server/Engine.h"
#include "server/web/ReleaseNotes.h"

namespace zarn::server::web {

/// & < > " ' as character references: safe in element text and in double-quoted attributes.
QString escapeHtml(const QString& text);
/// Windows-1254 text from the engine or the database, escaped for a page.
QString escapeWire(const std::string& wireText);
/// The address of a profile page, the name percent-encoded as the client does it.
QString profileAddress(const std::string& wireName);

/// The whole page around a body: charset, title, style sheet, banner and links.
QByteArray page(const QString& title, const QString& body);

struct HomeData {
    std::vector<OnlineUser> online;
    std::vector<TableSummary> tables;
    std::vector<std::pair<std::string, int>> top;
};
QByteArray homePage(const HomeData& data);

/// The registration form. `name` is what was typed (kept after a refusal); `message` a refusal or
/// empty; `token` the form's anti-forgery token.
QByteArray registrationPage(const QString& name, const QString& message, const QString& token);
QByteArray registeredPage(const std::string& wireName);

/// The version notes for the client version `asked` (the `s` value, as sent).
QByteArray versionPage(const QString& asked, const ReleaseNotes& notes);

/// `online` is true when the player is logged in now; `now` is seconds since the epoch.
QByteArray profilePage(const PlayerRecord& player, const std::vector<RatingPoint>& history, bool online);
QByteArray playerNotFoundPage(const QString& name);
/// The rating chart as SVG markup: the starting rating, then the rating after each game.
QString ratingChart(const std::vector<RatingPoint>& history);

/// A chat link: for an http or https address a page that shows it and asks before leaving, for
/// anything else the text itself.
QByteArray chatLinkPage(const QString& text);

QByteArray notFoundPage();
/// A short page for refusals that have no form (rate limits, wrong methods, oversized requests).
QByteArray messagePage(const QString& title, const QString& message);

}  // namespace zarn::server::web
