#pragma once
// A numbered table of patterns, 0 to PtNoMax, on one field, picture and mask.

#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

#include "clsKelPattern.h"

class clsKelField;

class clsKelSprite {
  public:
    int16_t PtNoMax() const { return ptNoMax_; }
    // A number outside 0..PtNoMax throws std::out_of_range.
    clsKelPattern& Pattern(int16_t vPtNo);
    int16_t Width(int16_t vPtNo) { return Pattern(vPtNo).Width(); }
    int16_t Height(int16_t vPtNo) { return Pattern(vPtNo).Height(); }

    // Replaces the table by vPMax patterns; below 1 leaves none and throws.
    void Create(clsKelField* vField, const QImage* vSrcPic, const QImage* vMskPic, int16_t vPMax);
    // False when vPtNo is out of range; then nothing changes.
    bool SetPtnPic(int16_t vPtNo, int16_t vLeft, int16_t vTop, int16_t vWd, int16_t vHt);

    void Paint(int16_t vPtNo, int16_t vLeft, int16_t vTop) { Pattern(vPtNo).Paint(vLeft, vTop); }
    void PaintEx(int16_t vPtNo, int16_t vLeft, int16_t vTop) {
        Pattern(vPtNo).PaintEx(vLeft, vTop);
    }
    int16_t PosCheck(int16_t vPtNo, int16_t vLeft, int16_t vTop) {
        return Pattern(vPtNo).PosCheck(vLeft, vTop);
    }

  private:
    std::vector<std::unique_ptr<clsKelPattern>> patterns_;
    int16_t ptNoMax_ = 0;
};
