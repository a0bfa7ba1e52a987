#pragma once
// The five accessory programs the client starts, and the hand-over files it keeps for
// them. Each program lives in its own folder below the data folder and is started there,
// with no arguments, without the client waiting for it.

#include <QString>

#include "Status.h"

namespace accessories {

enum class Program { Dovrin, Glidor, Dizizod, Columbra, Sivrak };

// The program file, and the name the user knows it by.
QString programPath(Program p);
QString programName(Program p);

// Starts the program. A failure (the file missing or not a program) comes back as a
// message the user can act on.
platform::Status start(Program p);

// The pet fish's copy of the main settings file, replaced whole: a crash or a full disk
// leaves the old copy or the new one, never none. Without a main settings file the fish
// gets no copy, and starts from nothing.
platform::Status refreshPetCopy();

// Asks, and on Yes sets the fish's growth count back to 0 in the main settings and in
// its copy. The answer No changes nothing; a failure is told to the user.
void resetPetGrowth();

}  // namespace accessories
