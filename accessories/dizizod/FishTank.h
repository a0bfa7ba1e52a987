#pragma once
// The life in the aquarium without any window: the fish's movement states and edge
// rule, course changes, feeding, the mouth bubble, the rising bubble points, the
// flashing lights and the grumble lines, stepped on a clock the caller advances.
//
// Every place is in twips on a client area of 11955 x 8685. Seven timers and the frame
// of the render loop fall due on that clock. A wait (feeding, eating, a grumble line)
// is a pending continuation, not a nested loop: while any wait is pending no frame is
// drawn, so what the last frame and the handlers drew stays on the window's image; a
// timer's ticks are dropped while its own wait is pending.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace dizizod {

inline constexpr int kClientWidthTwips = 11955;
inline constexpr int kClientHeightTwips = 8685;
inline constexpr double kBubbleWidthTwips = 435;
inline constexpr double kBubbleHeightTwips = 465;
// The bar's place inside the top strip; the water's top limit is measured from it.
inline constexpr int kProgressBarTopTwips = 360;
inline constexpr int kBubbleCount = 201;

// What the fish shows; None until its first movement step.
enum class FishPicture { None, Left0, Left1, Right0, Right1, Eating };

enum MoveState : int {
    Hidari = 0,      // left
    HidariUe = 1,    // up-left
    HidariSita = 2,  // down-left
    Migi = 3,        // right
    MigiUe = 4,      // up-right
    MigiSita = 5,    // down-right
    Esada = 6,       // eating at the feeding place
};

struct BubbleRecord {
    float X = 0;
    float Y = 0;
    float Speed = 0;
    bool Active = false;
};

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The window's persistent image: what the last frame drew, and what the handlers drew
// onto it since. Everything but the tiles and the strip is listed here.
struct Scene {
    bool framed = false;          // a frame has been drawn at all
    qint64 drawnAt = -1;          // when the last frame was drawn
    bool food = false;            // the frog at its place
    std::vector<QPointF> points;  // white bubble points of the last frame
    bool redLights = false;       // Timer5's circles since the last frame
    bool yellowLights = false;    // Timer6's circles since the last frame
    QStringList texts;            // grumble lines printed since the last frame
};

// Where the lights flash, in twips; their radius is 15 twips.
const std::vector<QPointF>& redLightCentres();
const std::vector<QPointF>& yellowLightCentres();
inline constexpr double kLightRadiusTwips = 15;
// Where a grumble line starts.
inline constexpr QPointF kGrumbleTextAt{1000, 6000};
// Where the frog is drawn, in pixels of the image.
inline constexpr QPointF kFoodAtPx{300, 50};

class FishTank {
  public:
    struct World {
        std::function<int()> secondOfMinute;  // 0 to 59, the wall clock
        std::function<double()> random;       // uniform in [0, 1)
    };

    explicit FishTank(World world);

    // The load: the fish's size from its growth, the window's outer size (for the
    // feeding place), and the clock's start: every timer counts from here and the
    // first frame falls due at once.
    void setFishSize(double widthTwips, double heightTwips);
    void setOuterSize(double widthTwips, double heightTwips);
    void start(qint64 nowMs);

    // Runs everything due up to nowMs, in time order.
    void advanceTo(qint64 nowMs);
    // Moves the clock on to nowMs without running what fell due meanwhile: everything
    // goes on where it stood, as after a pause.
    void skipTo(qint64 nowMs);
    // When the next thing falls due (a tick, a frame or the end of a wait).
    qint64 nextDue() const;
    // When the next thing falls due that can change what the window shows. The lifts
    // of a mouth bubble that has risen out of the water show nothing: they are left
    // to run, in their order, with whatever falls due next.
    qint64 nextShownChange() const;
    qint64 now() const { return now_; }

    // The menu "餌をやる".
    void feed();
    // Grumbling on or off; nothing in the program turns it off.
    void setGrumbling(bool on) { kiboyaki_ = on ? 1 : 0; }

    int moveState() const { return moveState_; }
    void setMoveState(int state) { moveState_ = state; }
    int frameNo() const { return frameNo_; }
    int clockSecond() const { return clockSecond_; }
    int feedFlag() const { return feedFlag_; }
    bool frozen() const { return !waits_.empty(); }
    const QString& kiname() const { return kiname_; }

    FishPicture fishPicture() const { return picture_; }
    const TwipsRect& fish() const { return fish_; }
    void placeFish(double left, double top) {
        fish_.left = left;
        fish_.top = top;
    }
    bool mouthBubbleShown() const { return mouthBubbleShown_; }
    const TwipsRect& mouthBubble() const { return mouthBubble_; }
    const std::array<BubbleRecord, kBubbleCount>& bubbles() const { return bubbles_; }
    const Scene& scene() const { return scene_; }

    // The edge rule alone, on the fish as it stands.
    void atari();

  private:
    enum class Source { Timer1, Timer7, Feed };
    struct Wait {
        qint64 end;
        Source source;
        std::function<void()> then;
    };
    struct Ticker {
        qint64 period;
        qint64 next;
        void (FishTank::*handler)();
    };

    void startWait(Source source, int ms, std::function<void()> then);
    bool waiting(Source source) const;

    void timer1Step();
    void timer2Course();
    void timer3MouthBubble();
    void timer4Lift();
    void timer5RedLights();
    void timer6YellowLights();
    void timer7Grumble();
    void swim(bool facingRight, double dx, double dy);
    void esada();
    void drawFrameIfDue();
    void drawFrame();
    void drawBubbles(std::vector<QPointF>& drawn);
    double random();

    World world_;
    qint64 now_ = 0;
    bool started_ = false;
    std::array<Ticker, 7> timers_{};
    qint64 nextFrame_ = 0;
    std::vector<Wait> waits_;

    QString kiname_ = QStringLiteral("ご主人");
    int kiboyaki_ = 1;
    int moveState_ = 0;
    int frameNo_ = 0;
    int clockSecond_ = 0;
    int feedFlag_ = 0;
    double outerWidth_ = 0;
    double outerHeight_ = 0;

    FishPicture picture_ = FishPicture::None;
    TwipsRect fish_{840, 1680, 0, 0};
    bool mouthBubbleShown_ = false;
    TwipsRect mouthBubble_{0, 0, kBubbleWidthTwips, kBubbleHeightTwips};
    std::array<BubbleRecord, kBubbleCount> bubbles_{};
    Scene scene_;
};

// 6·r rounded to the nearest integer, halves to the even neighbour: 0 to 6.
int courseFor(double r);

}  // namespace dizizod
