#pragma once
// The air-hockey table: the puck, the two paddles and the game state, and the three steps
// that move them (physics, computer, speed-up). No clock and no widgets here: whoever
// owns the table decides when each step runs (GlidorGame), and random numbers come from
// the source it is given.

#include <QtGlobal>
#include <functional>

namespace glidor {

// A uniform random value in [0, 1).
using RandomSource = std::function<double()>;

// A hit box in twips, origin at the table's top-left corner, y downwards.
struct Box {
    qint32 left;
    qint32 top;
    qint32 width;
    qint32 height;
    bool operator==(const Box&) const = default;
};

enum class Scorer { None, Player, Computer };

// Where things stand at start-up and where the rules test them, in twips.
namespace layout {
inline constexpr int kTableWidth = 4125;
inline constexpr int kTableHeight = 5865;
inline constexpr Box kPuckStart{240, 1560, 255, 255};
inline constexpr Box kPlayerStart{2040, 840, 480, 375};
inline constexpr Box kComputerStart{1200, 4440, 615, 375};
inline constexpr int kRightWall = 3960;
// The goal lines; a puck exactly on one is still in play.
inline constexpr int kPlayerGoalLine = 600;
inline constexpr int kComputerGoalLine = 4800;
inline constexpr int kPlayerFace = 1000;
inline constexpr int kComputerFace = 4480;
inline constexpr int kPlayerPaddleLimit = 3500;
// The computer aims this far right of its paddle's left edge.
inline constexpr int kComputerAim = 280;
// Where a goal puts the puck and the paddles.
inline constexpr int kRestartPuckLeft = 1520;
inline constexpr int kRestartPuckTop = 1680;
inline constexpr int kRestartPaddleLeft = 1560;
inline constexpr int kComputerPaddleAfterItsGoal = 320;
// The band in which a resumed game lets the player start a special shot.
inline constexpr int kShotBandTop = 840;
inline constexpr int kShotBandBottom = 1140;
}  // namespace layout

// The game state record.
struct TableState {
    Box puck = layout::kPuckStart;
    Box player = layout::kPlayerStart;
    Box computer = layout::kComputerStart;
    qint32 tate = 60;  // the puck's vertical step per physics tick; positive is downwards
    qint32 yoko = 60;  // its horizontal step; positive is to the right
    qint32 speed = 300;
    qint32 startVelocity = 0;
    qint32 computerInterval = 40;
    qint32 playerScore = 0;
    qint32 computerScore = 0;
    qint32 shotState = 0;  // kPlayerShot while the player's special shot is under way
    qint32 playerShots = 0;
};

inline constexpr qint32 kPlayerShot = 10;
inline constexpr qint32 kStartVelocity = 60;

class AirTable {
  public:
    explicit AirTable(RandomSource random);

    TableState& state() { return state_; }
    const TableState& state() const { return state_; }

    // Walls, goals, paddles, then the move. A goal counts the scorer's point and ends the
    // step there; the caller stops the game and later calls restartAfterGoal().
    Scorer physicsTick();
    void computerTick();
    void speedUpTick();
    // The table after a goal's message has been closed: velocities back to the start
    // velocity, paddles and puck to their restart places.
    void restartAfterGoal(Scorer scorer);

    // The pointer's x in twips: the paddle's centre follows it, with no limit here.
    void followPointer(int xTwips);
    // The right limit of the player's paddle.
    void limitPlayerPaddle();
    // On resuming after a pause: a puck at the player's paddle starts a special shot.
    // True when it did.
    bool tryPlayerShot();

    // Paddle hits (each one beeps) since the last call.
    int takeBeeps();

  private:
    RandomSource random_;
    TableState state_;
    int beeps_ = 0;
};

}  // namespace glidor
