/*
 * Reads the version notes line by line into a list sorted newest first, on which newest() relies:
 * it just takes the front entry. Loading hands the decoded text to the parser.
 */
#include "server/web/ReleaseNotes.h"

#include <QFile>

#include <algorithm>

namespace zarn::server::web {

std::optional<std::uint64_t> ReleaseNotes::newest() const {
    if (versions.empty()) {
        return std::nullopt;
    }
    return versions.front().version;
}

ReleaseNotes parseReleaseNotes(const QString& text) {
    ReleaseNotes notes;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(QStringLiteral("sürüm "))) {
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            bool ok = false;
            // A missing word gives an empty string, which fails to parse, so a line without a
            // number opens no version.
            const std::uint64_t version = words.value(1).toULongLong(&ok);
            if (ok) {
                notes.versions.push_back({version, words.value(2), {}});
            }
        } else if (line.startsWith(QStringLiteral("- ")) && !notes.versions.empty()) {
            // Changes join the version opened last, so sorting must wait until all lines are read.
            notes.versions.back().changes.push_back(line.mid(2).trimmed());
        }
    }
    // Stable, so entries with the same number keep their order in the text.
    std::stable_sort(notes.versions.begin(), notes.versions.end(),
                     [](const ReleaseNote& a, const ReleaseNote& b) { return a.version > b.version; });
    return notes;
}

ReleaseNotes loadReleaseNotes(const QString& path) {
    constexpr qint64 kMaxBytes = 256 * 1024;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) {
        return {};
    }
    return parseReleaseNotes(QString::fromUtf8(file.read(kMaxBytes)));
}

}  // namespace zarn::server::web
