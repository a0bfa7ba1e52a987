#pragma once
// The reversi game's only window: the board drawn in twips on a kept picture, clicks
// for a human side, a 100 ms timer for the computer side, the stone-flip animation, and
// the background music. Enter starts a new game, Esc closes.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "BoardCanvas.h"
#include "MusicDevice.h"
#include "PictureBox.h"
#include "ReversiGame.h"
#include "forms/Form.h"
#include "sprites/clsKelField.h"
#include "sprites/clsKelSprite.h"

struct DovrinSetup {
    // The folder of picture.bmp and BGM.MID: the program's own.
    QString folder;
    // The pause between animation frames. By default it keeps painting and timer ticks
    // going but holds clicks and keys back until the move is over.
    std::function<void(int ms)> wait;
    // Silent when none is given.
    std::unique_ptr<dovrin::MusicDevice> music;
};

class frmDovrin : public forms::Form, private dovrin::GameView {
    Q_OBJECT
  public:
    explicit frmDovrin(DovrinSetup setup);
    ~frmDovrin() override;

    void load() override;
    bool queryUnload() override;
    void unload() override;

    void NewGame();
    // Plays (sx, sy) for the side to move, with drawing and animation.
    bool PutStone(int sx, int sy);
    void timPut_Timer();

    dovrin::ReversiGame& game() { return game_; }
    const std::array<bool, 3>& IsHuman() const { return isHuman_; }
    const QImage& canvas() const { return canvas_.image(); }
    bool moveInProgress() const { return moving_; }

    // The controls, by their design names. All but the timer lie beyond the right edge
    // of the window, out of sight; the player boxes still take the keyboard focus.
    std::array<QComboBox*, 2> cmbPlayer{};
    std::array<QLabel*, 2> lblPlayer{};
    QLabel* lblDiff = nullptr;
    QComboBox* cmbDiff = nullptr;
    PictureBox* picSource = nullptr;
    PictureBox* picDest = nullptr;
    QLineEdit* Text2 = nullptr;
    QTimer* timPut = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    bool handleKey(int key);
    void SetUpSprites();
    void ReleaseSprites();
    void AnimateFlip(int x, int y, int s);
    void flatFlip(int x, int y, int s);
    void EndGame();
    void ShowMessageStrip(const QString& text);
    void KeepMusicPlaying();
    void afterMove();
    void refresh();

    // dovrin::GameView
    void drawPlacedStone(int x, int y, int colour) override;
    void animateFlip(int x, int y, int colour) override { AnimateFlip(x, y, colour); }
    void nothingToEnclose() override;
    void movesListed() override { refresh(); }
    void gameOver() override { EndGame(); }

    DovrinSetup setup_;
    dovrin::ReversiGame game_;
    std::array<bool, 3> isHuman_{false, false, true};
    BoardCanvas canvas_;
    clsKelField flipField_;
    clsKelSprite flipSprite_;
    bool spritesReady_ = false;
    bool moving_ = false;
    bool closeAfterMove_ = false;
    bool newGameAfterMove_ = false;
};
