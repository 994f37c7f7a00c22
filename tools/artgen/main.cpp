// zarn-artgen: draws the client's pictures and synthesises its sounds into an output folder.
//
//   zarn-artgen [--only FAMILY[,FAMILY...]] [--preview FILE] <out-dir>
//
// The output is committed under assets/; the build never runs this program.

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "ArtOutput.h"
#include "Families.h"
#include "Preview.h"
#include "Text.h"

namespace {

void printUsage() {
    // Usage goes to stderr, which leaves stdout to the summary line of a finished run.
    std::fprintf(stderr,
                 "usage: zarn-artgen [--only FAMILY[,FAMILY...]] [--preview FILE] <out-dir>\nfamilies:\n");
    for (const zarn::artgen::Family& family : zarn::artgen::families()) {
        std::fprintf(stderr, "  %-8s %s\n", family.name, family.description);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The application object comes first because Qt's font code needs it. It also takes Qt's own
    // options, such as -platform, out of the argument list, so the loop below does not reject
    // them.
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);

    QStringList only;
    QString previewFile;
    QString outDir;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // An option that comes last has no value, so it falls through to the '-' branch and ends
        // in the usage text. A repeated --only replaces the earlier list.
        if (arg == QLatin1String("--only") && !args.isEmpty()) {
            only = args.takeFirst().split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (arg == QLatin1String("--preview") && !args.isEmpty()) {
            previewFile = args.takeFirst();
        } else if (arg.startsWith(QLatin1Char('-')) || !outDir.isEmpty()) {
            printUsage();
            return 2;
        } else {
            outDir = arg;
        }
    }
    if (outDir.isEmpty()) {
        printUsage();
        return 2;
    }
    // Names are checked before any family runs, so a mistyped one ends with code 2 and no pictures
    // drawn.
    for (const QString& name : only) {
        if (zarn::artgen::findFamily(name) == nullptr) {
            std::fprintf(stderr, "zarn-artgen: unknown family %s\n", qPrintable(name));
            printUsage();
            return 2;
        }
    }

    zarn::artgen::checkFonts();
    zarn::artgen::ArtOutput out(outDir);
    for (const zarn::artgen::Family& family : zarn::artgen::families()) {
        // An empty list selects every family. The order of work is that of families(), not of the
        // command line.
        if (only.isEmpty() || only.contains(QLatin1String(family.name))) {
            family.write(out);
        }
    }
    if (!previewFile.isEmpty() && !zarn::artgen::writePreview(previewFile)) {
        std::fprintf(stderr, "zarn-artgen: cannot write the preview %s\n", qPrintable(previewFile));
        return 1;
    }
    std::printf("zarn-artgen: %lld files written to %s\n", static_cast<long long>(out.written().size()),
                qPrintable(outDir));
    // Exit code 2 means a bad command line, 1 a failed write.
    return out.ok() ? 0 : 1;
}
