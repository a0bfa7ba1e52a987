/*
 * Builds and serves a sprite's frames. Create() must run first and gives the patterns one shared
 * field, picture and mask; SetPtnPic() then assigns a pattern its own source rectangle. Until then
 * its width and height are 0.
 */
#include "clsKelSprite.h"

#include <stdexcept>

#include "KelNumbers.h"

clsKelPattern& clsKelSprite::Pattern(int16_t vPtNo) {
    if (vPtNo < 0 || size_t(vPtNo) >= patterns_.size())
        throw std::out_of_range("pattern number out of range");
    auto& entry = patterns_[size_t(vPtNo)];
    if (!entry) entry = std::make_unique<clsKelPattern>();
    return *entry;
}

void clsKelSprite::Create(clsKelField* vField, const QImage* vSrcPic, const QImage* vMskPic,
                          int16_t vPMax) {
    patterns_.clear();
    // Set before the check, so a count of 0 leaves -1 here and SetPtnPic() rejects every number.
    ptNoMax_ = kel::to16(vPMax - 1);
    if (vPMax < 1) throw std::out_of_range("a sprite needs at least one pattern");
    patterns_.resize(size_t(vPMax));
    for (int16_t i = 0; i <= ptNoMax_; ++i) {
        clsKelPattern& p = Pattern(i);
        p.setPicture(vSrcPic);
        p.setMask(vMskPic);
        p.setField(vField);
    }
}

bool clsKelSprite::SetPtnPic(int16_t vPtNo, int16_t vLeft, int16_t vTop, int16_t vWd, int16_t vHt) {
    if (vPtNo < 0 || vPtNo > ptNoMax_ || size_t(vPtNo) >= patterns_.size()) return false;
    clsKelPattern& p = Pattern(vPtNo);
    p.setLeft(vLeft);
    p.setTop(vTop);
    p.setWidth(vWd);
    p.setHeight(vHt);
    return true;
}
