#pragma once
// The aquarium window: a topmost window with the growth strip on top, the water below,
// and the menus for feeding, ending and the water sound. The life in the water is the
// fish tank's; this window reads the growth, plays the sound, runs the tank on the
// services' clock and paints it.

#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>

#include "FishTank.h"
#include "SoundPlay.h"
#include "forms/Form.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;

namespace dizizod {

class AquariumView;
class PictureBox;

class Form1 : public forms::Form {
    Q_OBJECT
  public:
    // folder: the folder of the program, which holds DATA; sink: where the sound goes.
    Form1(QString folder, std::unique_ptr<SoundSink> sink);
    ~Form1() override;

    void load() override;
    // Stops the sound; the program ends when the window has gone (see main).
    void unload() override;

    // Runs what is due on the services' clock and plans the next run.
    void runDue();

    FishTank& tank() { return tank_; }
    SoundSink& sink() { return *sink_; }

    // Controls, by their design names.
    QMenuBar* menuBar = nullptr;
    QAction* mnuesa = nullptr;
    QAction* mnuesa2 = nullptr;
    QAction* msousa = nullptr;
    QAction* mEnd2 = nullptr;
    QAction* mmizu = nullptr;
    QAction* mnarasu = nullptr;
    QAction* mstop = nullptr;
    AquariumView* view = nullptr;
    QFrame* Picture3 = nullptr;
    QLineEdit* Text2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    std::array<QLabel*, 4> Label2{};
    PictureBox* Picture2 = nullptr;
    QCheckBox* ChkSynchro = nullptr;
    QCheckBox* ChkLoop = nullptr;
    QCheckBox* ChkOnMem = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    void Command1_Click();
    void Command2_Click();
    void ChkLoop_Click();
    void ChkSynchro_Click();
    void mnuesa2_Click();
    void mEnd2_Click();
    void mnarasu_Click();
    void mstop_Click();

  private:
    void buildStrip();
    QString dataPath(const QString& name) const;

    QString folder_;
    std::unique_ptr<SoundSink> sink_;
    FishTank tank_;
    QTimer drive_;
    bool loading_ = false;
};

// The window's caption.
QString aquariumCaption();

}  // namespace dizizod
