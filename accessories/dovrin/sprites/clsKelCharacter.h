#pragma once
// One moving, animated instance of a sprite: a frame number, a position with sub-pixel
// precision, speed and acceleration per axis, and an optional movement queue.

#include <QString>
#include <cstdint>

class clsKelSprite;
class clsKelPattern;
class clsKelMQL;

class clsKelCharacter {
  public:
    int16_t PtNo() const { return ptNo_; }
    // A number outside the sprite's 0..PtNoMax is ignored.
    void setPtNo(int16_t vPtNo);
    void setSprite(clsKelSprite* vSprite) { sprite_ = vSprite; }
    // Takes the queue's step 0 as the starting speed and countdown.
    void setMQL(clsKelMQL* vMQL);
    void setLeftTrans(float v) { leftTrans_ = v; }
    void setTopTrans(float v) { topTrans_ = v; }
    void setLeftAccel(float v) { leftAccel_ = v; }
    void setTopAccel(float v) { topAccel_ = v; }
    int16_t Hp() const { return hp_; }
    void setHp(int16_t v) { hp_ = v; }
    int32_t Num() const { return num_; }
    void setNum(int32_t v) { num_ = v; }
    QString Tag() const { return tag_; }
    void setTag(const QString& v) { tag_ = v; }
    float Left() const { return left_; }
    void setLeft(float v) { left_ = v; }
    float Top() const { return top_; }
    void setTop(float v) { top_ = v; }
    int16_t Width() const;
    int16_t Height() const;

    void Create(clsKelSprite* vSprite, float vLeft, float vTop, int16_t vHp, int16_t vAniSp);
    void ChangeSprite(clsKelSprite* vSprite, int16_t vAniSp);
    // The current pattern at the position rounded half to even.
    void Paint() const;
    void PaintEx() const;
    // The position moves by the speed from before this move's acceleration.
    void Move();
    void MoveMQL();
    int16_t PosCheck() const;
    int16_t VerPosCheck(int16_t vLeft, int16_t vTop) const;
    int16_t PileCheck(const clsKelCharacter& vTChr) const;
    int16_t PileCheckLt(const clsKelCharacter& vTChr) const;
    int16_t PileCheckPoint(int16_t vLeft, int16_t vTop) const;
    // Steps the frame on every vAniSp-th call: 0 forwards, 1 backwards (both stopping at
    // the ends), 2 and 3 the same looping. -1 when the step reported its end, else 0.
    int16_t AutoAnime(int16_t vAniType);
    bool SetNextPt();
    bool SetBeforePt();
    bool SetNextPtLp();
    bool SetBeforePtLp();

  private:
    clsKelPattern& pattern() const;
    clsKelSprite& sprite() const;
    int16_t roundedLeft() const;
    int16_t roundedTop() const;

    clsKelSprite* sprite_ = nullptr;
    clsKelMQL* mql_ = nullptr;
    int16_t ptNo_ = 0;
    int16_t aniSp_ = 0;
    int16_t aniCount_ = 0;
    float left_ = 0;
    float top_ = 0;
    float leftTrans_ = 0;
    float topTrans_ = 0;
    float leftAccel_ = 0;
    float topAccel_ = 0;
    int16_t hp_ = 0;
    int16_t stepNo_ = 0;
    int16_t countdown_ = 0;
    int32_t num_ = 0;
    QString tag_;
};
