#pragma once
// A movement queue: steps that each set a character's speed, or its acceleration, for a
// number of moves. The queue repeats for ever.

#include <cstdint>
#include <vector>

class clsKelMQL {
  public:
    // Readers of step vMqlSeq; a number beyond the table throws std::out_of_range. Before
    // the first Add, step 0 reads as all zeros.
    int32_t MoveCt(int16_t vMqlSeq) const { return step(vMqlSeq).moveCt; }
    float vX(int16_t vMqlSeq) const { return step(vMqlSeq).x; }
    float vY(int16_t vMqlSeq) const { return step(vMqlSeq).y; }
    int16_t IneFlag(int16_t vMqlSeq) const { return step(vMqlSeq).ineFlag; }
    int32_t MqlMax() const { return mqlMax_; }

    // vIneFlag 0: the step sets the speed; otherwise the acceleration.
    void Add(int16_t vPtMng, float vVX, float vVY, int32_t vMoveCt, int16_t vIneFlag);

  private:
    struct Step {
        int16_t ptMng = 0;
        float x = 0;
        float y = 0;
        int32_t moveCt = 0;
        int16_t ineFlag = 0;
    };
    const Step& step(int16_t seq) const;

    std::vector<Step> steps_ = std::vector<Step>(1);
    int32_t mqlMax_ = 0;
};
