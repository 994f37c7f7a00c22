#pragma once

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

namespace zarn::artgen {

// Writes the generated files below one output folder, creating sub-folders as needed. Every
// file is written the same way on every run, so regenerating unchanged artwork leaves the
// committed files byte for byte as they were.
class ArtOutput {
public:
    explicit ArtOutput(const QString& root);

    // Saves `image` as a PNG at `relativePath` (for example "tiles/tile00.png"). Opaque images
    // are stored without an alpha channel.
    void savePng(const QString& relativePath, const QImage& image);
    void saveBytes(const QString& relativePath, const QByteArray& bytes);

    bool ok() const { return ok_; }
    const QStringList& written() const { return written_; }

private:
    QString prepare(const QString& relativePath);

    QDir root_;
    bool ok_ = true;
    QStringList written_;
};

}  // namespace zarn::artgen
