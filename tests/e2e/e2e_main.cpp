// The end-to-end tests' main: a QApplication on the offscreen platform, the assets loaded.
#include <gtest/gtest.h>

#include <QApplication>

#include "assets/Assets.h"

int main(int argc, char** argv) {
    // The offscreen platform says for every raise() and keyboard grab that it cannot; nothing else
    // is dropped.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.startsWith(QStringLiteral("This plugin does not support"))) {
            previous(type, context, message);
        }
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarn Okey"));
    QApplication::setOrganizationName(QStringLiteral("Dunravelo"));
    zarn::initAssets();
    return RUN_ALL_TESTS();
}
