#pragma once
// The two files that ship beside the game, made by the build: the stone-flip frames and
// the background tune.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace dovrin {

// Frame i (0 to 11) is 32 x 32 pixels at (4 + 36 i, 4): a stone turning from its black
// face (frame 0) over its edge to its white face (frame 11), centred in the 28 x 28
// pixels that the animation shows, on the board's dark green.
QImage flipFrames();
inline constexpr int kFrameCount = 12;
inline int frameLeft(int i) { return 4 + 36 * i; }
inline constexpr int kFrameTop = 4;
inline constexpr int kFrameSize = 32;

// A short, quiet loop in F major: melody, bass and soft chords, about twenty seconds.
QByteArray backgroundTune();

// Writes picture.bmp and BGM.MID into folder; false when either could not be written.
bool writeShippedFiles(const QString& folder);

}  // namespace dovrin
