/*
 * Holds the table that ties each family's name to the function writing its files. families()
 * exposes the whole table and findFamily() looks up one entry, so a new entry shows up in both
 * without further changes.
 */
#include "Families.h"

#include <array>

#include "Banner.h"
#include "BoardPictures.h"
#include "Characters.h"
#include "Icons.h"
#include "LoginPicture.h"
#include "Smileys.h"
#include "Sounds.h"
#include "Tiles.h"

namespace zarn::artgen {
namespace {

// The order here is the order families() hands out. Names must be unique, as the lookup stops at
// the first match; note that "smileys" and "smilies" are two different families.
const std::array kFamilies{
    Family{"tiles", "tiles/tile00..53.png: the 54 tile pictures, 40 x 50", writeTilePictures},
    Family{"board", "board/*.png: racks, frames, turn markers, felt", writeBoardPictures},
    Family{"banner", "board/banner.png: the title strip, 468 x 60", writeBanner},
    Family{"login", "login/background.png: the login window, 449 x 267", writeLoginPicture},
    Family{"icons", "icons/zarn-okey-256.png, -48.png: the application icon", writeAppIcons},
    Family{"sounds", "sounds/sound1..4.wav: deal, own turn, finish, other turn", writeSounds},
    Family{"smileys", "smileys/smiley00..33.png: the chat's smiley pictures, 24 x 24", writeSmileyPictures},
    Family{"smilies", "chat/smilies.png: the chat display control's sheet, 5 x 7 cells of 20 x 20",
           writeSmiliesSheet},
    Family{"characters", "characters/character00..54.png: seat characters, 50 x 50 on green",
           writeCharacterPictures},
};

}  // namespace

std::span<const Family> families() {
    return kFamilies;
}

// The comparison is exact and case-sensitive, so "Tiles" finds nothing and yields nullptr. A found
// pointer refers to the static table and must not be deleted.
const Family* findFamily(const QString& name) {
    for (const Family& family : kFamilies) {
        if (name == QLatin1String(family.name)) {
            return &family;
        }
    }
    return nullptr;
}

}  // namespace zarn::artgen
