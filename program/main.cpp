// Zarn Okey: the desktop client of the Okey service.
//
// Usage: zarn-okey [--settings FILE]
//   --settings FILE  keep every setting in FILE (an INI profile of its own) instead of the
//                    user's own settings; local play uses this so it never touches them.

#include <QApplication>
#include <QCommandLineParser>

#include "program/Program.h"
#include "assets/Assets.h"

int main(int argc, char** argv) {
    // The board is laid out in fixed logical coordinates; at 125 % or 150 % the screen's own
    // ratio is used as it is, not rounded to 1 or 2, so the board keeps its intended size.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarn Okey"));
    // No display name: the platform would append it to every window's caption.
    QApplication::setOrganizationName(QStringLiteral("Dunravelo"));
    zarn::initAssets();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zarn Okey"));
    parser.addHelpOption();
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("Keep the settings in this INI file."),
                                            QStringLiteral("file"));
    parser.addOption(settingsOption);
    parser.process(app);

    zarn::program::Program program(parser.value(settingsOption));
    program.start();
    QApplication::exec();
    return 0;
}
