#pragma once
// The version notes kept with the server (share/zarn-okey-server/surum.txt): which client version
// is the newest, and what changed in each. The file is plain UTF-8 text:
//
//   # a comment
//   sürüm 200712091 2007-12-09
//   - a change
//   - another change
//
// A "sürüm" line opens a version (its number, then an optional date); "- " lines under it are its
// changes. Versions may come in any order: the highest number is the newest.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::server::web {

struct ReleaseNote {
    std::uint64_t version = 0;
    QString date;
    QStringList changes;
};

struct ReleaseNotes {
    std::vector<ReleaseNote> versions;  // newest first
    std::optional<std::uint64_t> newest() const;
};

ReleaseNotes parseReleaseNotes(const QString& text);
/// Reads and parses the file; empty notes when it cannot be read (or is larger than 256 KiB).
ReleaseNotes loadReleaseNotes(const QString& path);

}  // namespace zarn::server::web
