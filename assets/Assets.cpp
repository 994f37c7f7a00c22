#include "assets/Assets.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares and calls a function of the global namespace, so it may not be used
// inside a namespace.
static void registerAssetResources() {
    Q_INIT_RESOURCE(assets);
}

namespace zarn {

void initAssets() {
    [[maybe_unused]] static const bool registered = [] {
        registerAssetResources();
        return true;
    }();
}

QString tilePicturePath(int picture) {
    if (picture < 0 || picture > 53) {
        return {};
    }
    return QStringLiteral(":/tiles/tile%1.png").arg(picture, 2, 10, QLatin1Char('0'));
}

QString soundPath(int number) {
    if (number < 1 || number > 4) {
        return {};
    }
    return QStringLiteral(":/sounds/sound%1.wav").arg(number);
}

}  // namespace zarn
