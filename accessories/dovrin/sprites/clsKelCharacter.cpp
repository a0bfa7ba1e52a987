/*
 * Moves and animates one instance of a sprite. Drawing and overlap tests are passed to the
 * sprite's pattern for the current frame, usually with the float position rounded to 16 bits. Move
 * applies speed and acceleration, MoveMQL first refreshes them from a queue, and AutoAnime steps
 * the frame at its own pace. Sprite and queue are borrowed pointers: both must outlive their use
 * here, and using one that was not set throws.
 */
#include "clsKelCharacter.h"

#include <cmath>
#include <stdexcept>

#include "KelNumbers.h"
#include "clsKelMQL.h"
#include "clsKelSprite.h"

clsKelSprite& clsKelCharacter::sprite() const {
    if (!sprite_) throw std::logic_error("the character has no sprite");
    return *sprite_;
}

clsKelPattern& clsKelCharacter::pattern() const { return sprite().Pattern(ptNo_); }

int16_t clsKelCharacter::roundedLeft() const { return kel::roundHalfEven16(left_); }
int16_t clsKelCharacter::roundedTop() const { return kel::roundHalfEven16(top_); }

void clsKelCharacter::setPtNo(int16_t vPtNo) {
    if (vPtNo >= 0 && vPtNo <= sprite().PtNoMax()) ptNo_ = vPtNo;
}

void clsKelCharacter::setMQL(clsKelMQL* vMQL) {
    if (!vMQL) throw std::logic_error("no movement queue");
    mql_ = vMQL;
    // Flag 0 replaces the speed and any other flag adds to it: with speed 2 and vX 3 the result is
    // 3 or 5.
    if (vMQL->IneFlag(0) == 0) {
        leftTrans_ = vMQL->vX(0);
        topTrans_ = vMQL->vY(0);
    } else {
        leftTrans_ += vMQL->vX(0);
        topTrans_ += vMQL->vY(0);
    }
    countdown_ = kel::to16(vMQL->MoveCt(0));
}

int16_t clsKelCharacter::Width() const { return pattern().Width(); }
int16_t clsKelCharacter::Height() const { return pattern().Height(); }

// Speed, acceleration and the movement queue keep their values; only the sprite, position, hp_ and
// animation state are set.
void clsKelCharacter::Create(clsKelSprite* vSprite, float vLeft, float vTop, int16_t vHp,
                             int16_t vAniSp) {
    sprite_ = vSprite;
    hp_ = vHp;
    aniSp_ = vAniSp;
    left_ = vLeft;
    aniCount_ = 0;
    ptNo_ = 0;
    top_ = vTop;
}

void clsKelCharacter::ChangeSprite(clsKelSprite* vSprite, int16_t vAniSp) {
    sprite_ = vSprite;
    aniCount_ = 0;
    aniSp_ = vAniSp;
    // Back to frame 0, since the old number may not exist in the new sprite.
    ptNo_ = 0;
}

void clsKelCharacter::Paint() const { pattern().Paint(roundedLeft(), roundedTop()); }
void clsKelCharacter::PaintEx() const { pattern().PaintEx(roundedLeft(), roundedTop()); }

void clsKelCharacter::Move() {
    const float left = left_ + leftTrans_;
    const float top = top_ + topTrans_;
    const float leftTrans = leftTrans_ + leftAccel_;
    const float topTrans = topTrans_ + topAccel_;
    // All four results are checked before one is stored, so an overflow throws and leaves the
    // character unchanged. From left 10, speed 2 and acceleration 1, the first move gives 12 and
    // speed 3, the second 15 and speed 4.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(leftTrans) ||
        !std::isfinite(topTrans))
        throw std::overflow_error("floating-point overflow");
    left_ = left;
    top_ = top;
    leftTrans_ = leftTrans;
    topTrans_ = topTrans;
}

void clsKelCharacter::MoveMQL() {
    if (!mql_) throw std::logic_error("no movement queue");
    --countdown_;
    // A step taken here with a count of 3 serves this move and the next two; the call after those
    // takes the following step. A count of 0 or 1 serves a single move.
    if (countdown_ <= 0) {
        ++stepNo_;
        // With three steps, 2 goes to 3, which is past the end, and wraps to 0. An empty queue
        // also lands on step 0.
        if (stepNo_ > mql_->MqlMax() - 1) stepNo_ = 0;
        countdown_ = kel::to16(mql_->MoveCt(stepNo_));
        // A speed step clears the acceleration so that the speed holds; an acceleration step
        // builds on the speed already reached.
        if (mql_->IneFlag(stepNo_) == 0) {
            leftTrans_ = mql_->vX(stepNo_);
            topTrans_ = mql_->vY(stepNo_);
            leftAccel_ = 0;
            topAccel_ = 0;
        } else {
            leftAccel_ = mql_->vX(stepNo_);
            topAccel_ = mql_->vY(stepNo_);
        }
    }
    Move();
}

int16_t clsKelCharacter::PosCheck() const {
    return pattern().PosCheck(roundedLeft(), roundedTop());
}

int16_t clsKelCharacter::VerPosCheck(int16_t vLeft, int16_t vTop) const {
    return pattern().PosCheck(vLeft, vTop);
}

int16_t clsKelCharacter::PileCheck(const clsKelCharacter& vTChr) const {
    // The other character counts as a rectangle: its rounded position and its current pattern's
    // size.
    return pattern().PileCheck(roundedLeft(), roundedTop(), vTChr.roundedLeft(), vTChr.roundedTop(),
                               vTChr.Width(), vTChr.Height());
}

int16_t clsKelCharacter::PileCheckLt(const clsKelCharacter& vTChr) const {
    return pattern().PileCheckLt(roundedLeft(), roundedTop(), vTChr.roundedLeft(),
                                 vTChr.roundedTop(), vTChr.Width(), vTChr.Height());
}

int16_t clsKelCharacter::PileCheckPoint(int16_t vLeft, int16_t vTop) const {
    return pattern().PileCheckPoint(roundedLeft(), roundedTop(), vLeft, vTop);
}

// Arriving at the last frame still returns false; true comes from the next call, which leaves the
// frame as it is.
bool clsKelCharacter::SetNextPt() {
    if (ptNo_ < sprite().PtNoMax()) {
        ++ptNo_;
        return false;
    }
    return true;
}

bool clsKelCharacter::SetBeforePt() {
    if (ptNo_ >= 1) {
        --ptNo_;
        return false;
    }
    return true;
}

bool clsKelCharacter::SetNextPtLp() {
    const int16_t max = sprite().PtNoMax();
    // True marks the wrap to frame 0, not the arrival at the last frame.
    if (ptNo_ + 1 > max) {
        ptNo_ = 0;
        return true;
    }
    ++ptNo_;
    return false;
}

bool clsKelCharacter::SetBeforePtLp() {
    if (ptNo_ - 1 < 0) {
        ptNo_ = sprite().PtNoMax();
        return true;
    }
    --ptNo_;
    return false;
}

int16_t clsKelCharacter::AutoAnime(int16_t vAniType) {
    ++aniCount_;
    // With aniSp_ 3, two calls return 0 and the third steps the frame; a value of 1 or less steps
    // on every call.
    if (aniCount_ < aniSp_) return 0;
    aniCount_ = 0;
    bool ended = false;
    switch (vAniType) {
        case 0:
            ended = SetNextPt();
            break;
        case 1:
            ended = SetBeforePt();
            break;
        case 2:
            ended = SetNextPtLp();
            break;
        case 3:
            ended = SetBeforePtLp();
            break;
        default:
            break;
    }
    return ended ? -1 : 0;
}
