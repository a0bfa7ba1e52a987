#pragma once
// The files the pet keeps in the DATA folder beside its executable: the client's copy of
// its settings, the water sound and the pictures, all made by our own generator except
// the settings copy.

#include <QString>

namespace dizizod::files {

inline QString dataFolder() { return QStringLiteral("DATA"); }

// Written by the client at its start and by its reset command; only read here.
inline QString settingsCopy() { return QStringLiteral("ini.ini"); }
// Where the copy holds the client's count of received mail, the fish's growth: the name
// the client gives it in its settings file, which never changes.
inline QString growthSection() { return QStringLiteral("EXEINI"); }
inline QString growthKey() { return QStringLiteral("NUMBER28"); }
inline QString waterSound() { return QStringLiteral("babble.wav"); }

// Pictures, with their binding pixel sizes beside them in Art.cpp.
inline QString waterTile() { return QStringLiteral("back.png"); }      // 160 x 32
inline QString bottomStrip() { return QStringLiteral("bottom.png"); }  // 940 x 100
inline QString food() { return QStringLiteral("kaeru.png"); }          // 41 x 29
inline QString decoration() { return QStringLiteral("deco.png"); }     // 223 x 74
inline QString fishLeft(int frame) {                                   // 310 x 120
    return QStringLiteral("fish_left%1.png").arg(frame);
}
inline QString fishRight(int frame) {  // 310 x 120
    return QStringLiteral("fish_right%1.png").arg(frame);
}
inline QString fishEating() { return QStringLiteral("fish_eat.png"); }  // 266 x 193
inline QString bubble() { return QStringLiteral("bubble.png"); }        // 29 x 31

}  // namespace dizizod::files
