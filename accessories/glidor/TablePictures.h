#pragma once
// The game's pictures, drawn by the program itself: the table, the two paddles and the
// puck, in pixels at their fixed sizes.

#include <QImage>

namespace glidor {

// 275 x 392, opaque: dark ends, the player's goal line in green across the top, the
// computer's in magenta across the bottom, a thin black centre line with its spot.
QImage tablePicture();
// 39 x 35 each, transparent round them; the mallet covers the paddle's hit box.
QImage playerPaddlePicture();
QImage computerPaddlePicture();
// 19 x 19, transparent round it.
QImage puckPicture();

}  // namespace glidor
