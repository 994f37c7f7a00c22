#include "Families.h"

#include <array>

#include "Banner.h"
#include "BoardPictures.h"
#include "Icons.h"
#include "LoginPicture.h"
#include "Sounds.h"
#include "Tiles.h"

namespace zarn::artgen {
namespace {

const std::array kFamilies{
    Family{"tiles", "tiles/tile00..53.png: the 54 tile pictures, 40 x 50", writeTilePictures},
    Family{"board", "board/*.png: racks, frames, turn markers, felt", writeBoardPictures},
    Family{"banner", "board/banner.png: the title strip, 468 x 60", writeBanner},
    Family{"login", "login/background.png: the login window, 449 x 267", writeLoginPicture},
    Family{"icons", "icons/zarn-okey-256.png, -48.png: the application icon", writeAppIcons},
    Family{"sounds", "sounds/sound1..4.wav: deal, own turn, finish, other turn", writeSounds},
};

}  // namespace

std::span<const Family> families() {
    return kFamilies;
}

const Family* findFamily(const QString& name) {
    for (const Family& family : kFamilies) {
        if (name == QLatin1String(family.name)) {
            return &family;
        }
    }
    return nullptr;
}

}  // namespace zarn::artgen
