#pragma once
// The pictures and the water sound that ship with the pet, drawn and synthesised by our
// own code at build time. Sizes are the ones the window's drawing steps rely on.

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

#include "WaveFile.h"

namespace dizizod::art {

struct Picture {
    QString fileName;
    QImage image;
};

// Every picture with its file name.
std::vector<Picture> pictures();

QImage waterTile();                        // 160 x 32, its top-left 32 x 32 tiles seamlessly
QImage bottomStrip();                      // 940 x 100
QImage frog();                             // 41 x 29
QImage decoration();                       // 223 x 74
QImage fish(bool facingRight, int frame);  // 310 x 120
QImage fishEating();                       // 266 x 193
QImage bubble();                           // 29 x 31

// A few seconds of babbling water that loop without a click.
WaveSound babble();

}  // namespace dizizod::art
