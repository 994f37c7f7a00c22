#pragma once

#include <QString>
#include <span>

namespace zarn::artgen {

class ArtOutput;

// One family of generated files (the tiles, the board pictures, the sounds, ...), written by one
// function. A new family (smileys, character pictures) is one more function and one more entry.
struct Family {
    const char* name;
    const char* description;
    void (*write)(ArtOutput& out);
};

std::span<const Family> families();
const Family* findFamily(const QString& name);

}  // namespace zarn::artgen
