#pragma once
// The air-hockey window: draws the table and what is on it, forwards the pointer and the
// two buttons to the game, moves the game's clock on from its own timer, and answers the
// game's goals and its end with message boxes.

#include <QImage>
#include <QTimer>
#include <optional>

#include "GlidorGame.h"
#include "forms/Form.h"

class QLabel;
class QPushButton;

class MainForm : public forms::Form {
    Q_OBJECT
  public:
    explicit MainForm(glidor::RandomSource random);
    ~MainForm() override;

    void load() override;
    void unload() override;

    // Runs the game's steps that are due by the clock of the services, answering each
    // goal (once this call has returned) and the end of the game. The window's own
    // timer calls it every few milliseconds while a game is in play, also while a
    // goal's message is open.
    void runDueTicks();
    // Whether the window's timer runs: not before Start, nor while paused.
    bool clockRunning() const { return clock_.isActive(); }

    const glidor::GlidorGame& game() const { return *game_; }
    glidor::GlidorGame& game() { return *game_; }
    bool puckHitBoxShown() const { return puckHitBoxShown_; }

    QPushButton* Command1 = nullptr;  // Start
    QPushButton* Command2 = nullptr;  // Pose
    QLabel* Label1 = nullptr;         // the player's score
    QLabel* Label2 = nullptr;         // the computer's score
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label14 = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    struct Scene {
        glidor::PictureSpots pictures;
        glidor::Box puck, player, computer;
        bool puckHitBoxShown;
        bool operator==(const Scene&) const = default;
    };

    void Command1_Click();
    void Command2_Click();
    void answerGoal();
    void wakeClock();
    void endGame();
    void showState();
    Scene scene() const;
    static qint64 now();

    glidor::RandomSource random_;
    std::optional<glidor::GlidorGame> game_;
    QTimer clock_;
    bool puckHitBoxShown_ = true;
    bool ended_ = false;
    Scene shown_{};
    std::optional<qint32> shownPlayerScore_, shownComputerScore_;
    QImage table_, playerPaddle_, computerPaddle_, puck_;
};
