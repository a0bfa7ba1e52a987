#pragma once
// One game of air hockey in time: the table and the periodic steps that drive it, the
// Start and Pose buttons' rules, the pause around a goal's message and the end of the
// game. The owner moves the clock forward and answers the events it gets back; nothing
// here waits, shows or beeps.

#include "AirTable.h"
#include "TickTimers.h"

namespace glidor {

namespace intervals {
inline constexpr int kPhysics = 8;
inline constexpr int kComputer = 40;
inline constexpr int kSpeedUpBeforeFirstGoal = 1000;
inline constexpr int kSpeedUpAfterGoal = 2000;
inline constexpr int kPictures = 10;
inline constexpr int kPaddleLimit = 1;
inline constexpr int kGameOverCheck = 1000;
}  // namespace intervals

inline constexpr int kWinningScore = 10;

// What the owner has to answer before the game goes on.
enum class GameEvent {
    None,
    Goal,      // a point was scored; the game waits for goalClosed()
    GameOver,  // the player has won; every step has stopped for good
};

// Where the pictures over the hit boxes stand; they catch up with the boxes on their own
// beat, as the pictures of the table always did.
struct PictureSpots {
    qint32 playerLeft;
    qint32 computerLeft;
    qint32 puckLeft;
    qint32 puckTop;
    bool operator==(const PictureSpots&) const = default;
};

class GlidorGame {
  public:
    // The table as the window loads it at `now`: the speed-up, picture, paddle-limit and
    // end-of-game steps already run; the puck waits for Start.
    GlidorGame(RandomSource random, qint64 now);

    // Runs the steps due at `now` in the order they fell due, and stops at the first goal
    // or at the end of the game to return it. Steps still due then run at the next call.
    // At rest (before Start, after Pose) the owner's clock may have stood still: the
    // speed-up still counts every beat since the last call.
    GameEvent advanceTo(qint64 now);

    // Whether the owner's clock has anything to do: a game in play, a goal's message
    // open, a winning score the end-of-game check has still to see, or pictures not yet
    // over their boxes. Otherwise nothing on the table can change until the pointer
    // moves or a button is pressed, and the clock may stop.
    bool needsClock() const;

    // The Start button. The first press sets the game going; a press that resumes after
    // Pose restarts the puck and the computer and may start the player's special shot.
    void start(qint64 now);
    // The Pose button: the puck and the computer stand still; the speed-up goes on.
    void pose();
    // The goal's message has been closed: the table is set up again and play resumes.
    void goalClosed(qint64 now);

    void pointerMoved(int xTwips) { table_.followPointer(xTwips); }

    bool hasStarted() const { return table_.state().startVelocity == kStartVelocity; }
    bool isRunning() const { return timers_.isRunning(Tick::Physics); }
    bool isWaitingForGoal() const { return pendingGoal_ != Scorer::None; }
    bool isOver() const { return over_; }

    const TableState& state() const { return table_.state(); }
    AirTable& table() { return table_; }
    const TickTimers& timers() const { return timers_; }
    const PictureSpots& pictures() const { return pictures_; }
    int takeBeeps() { return table_.takeBeeps(); }

  private:
    GameEvent run(Tick tick);
    PictureSpots boxSpots() const;
    void showBoxesInPictures();

    AirTable table_;
    TickTimers timers_;
    PictureSpots pictures_{};
    Scorer pendingGoal_ = Scorer::None;
    bool over_ = false;
};

}  // namespace glidor
