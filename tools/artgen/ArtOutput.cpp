/*
 * Turns pictures and byte arrays into files below one root folder. Both save methods first ask
 * prepare for the full path, with its folders created; an empty path means that this failed and
 * ends the save. A failure prints to stderr and clears ok_, which is not set again here, so one
 * check after the last save covers the whole run.
 */
#include "ArtOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <cstdio>

namespace zarn::artgen {

ArtOutput::ArtOutput(const QString& root) : root_(root) {}

QString ArtOutput::prepare(const QString& relativePath) {
    const QString path = root_.filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "zarn-artgen: cannot create the folder for %s\n", qPrintable(path));
        ok_ = false;
        return {};
    }
    return path;
}

void ArtOutput::savePng(const QString& relativePath, const QImage& image) {
    const QString path = prepare(relativePath);
    if (path.isEmpty()) {
        return;
    }
    // A fixed resolution and no text chunks keep the file identical from run to run.
    QImage copy = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                          : image.convertToFormat(QImage::Format_RGB32);
    // 3780 dots per metre is about 96 per inch (3780 x 0.0254 = 96.01).
    copy.setDotsPerMeterX(3780);
    copy.setDotsPerMeterY(3780);
    QImageWriter writer(path, "png");
    writer.setQuality(0);  // smallest file: the PNG handler maps quality 0 to zlib level 9
    if (!writer.write(copy)) {
        std::fprintf(stderr, "zarn-artgen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        ok_ = false;
        return;
    }
    // Failed saves return earlier, so written_ holds just the paths whose write reported success,
    // in the order saved.
    written_ << relativePath;
}

void ArtOutput::saveBytes(const QString& relativePath, const QByteArray& bytes) {
    const QString path = prepare(relativePath);
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "zarn-artgen: cannot write %s\n", qPrintable(path));
        ok_ = false;
        return;
    }
    written_ << relativePath;
}

}  // namespace zarn::artgen
