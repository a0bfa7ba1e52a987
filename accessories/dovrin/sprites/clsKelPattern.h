#pragma once
// One frame: a rectangle of a source picture (and of a mask picture) painted into a
// field, plainly or through the mask, with tests of where it stands.

#include <QImage>
#include <cstdint>

class clsKelField;

class clsKelPattern {
  public:
    clsKelField* Field() const { return field_; }
    // Also takes the field's size, which later resizing of the field does not change.
    void setField(clsKelField* vField);
    const QImage* Picture() const { return picture_; }
    void setPicture(const QImage* vPicture) { picture_ = vPicture; }
    const QImage* Mask() const { return mask_; }
    void setMask(const QImage* vMask) { mask_ = vMask; }

    int16_t Left() const { return left_; }
    void setLeft(int16_t v) { left_ = v; }
    int16_t Top() const { return top_; }
    void setTop(int16_t v) { top_ = v; }
    int16_t Width() const { return width_; }
    void setWidth(int16_t v) { width_ = v < 1 ? int16_t(1) : v; }
    int16_t Height() const { return height_; }
    void setHeight(int16_t v) { height_ = v < 1 ? int16_t(1) : v; }

    void Paint(int16_t vLeft, int16_t vTop) const;
    // The mask ANDed in, then the picture XORed in: where the mask is white and the
    // picture black the field is left as it was.
    void PaintEx(int16_t vLeft, int16_t vTop) const;

    // 0 wholly inside the field, 1 wholly outside, 2 partly outside.
    int16_t PosCheck(int16_t vLeft, int16_t vTop) const;
    // Against a target rectangle: 1 apart, 0 within it, 2 overlapping (touching
    // edges overlap).
    int16_t PileCheck(int16_t vLeft, int16_t vTop, int16_t vTLeft, int16_t vTTop, int16_t vTWd,
                      int16_t vTHt) const;
    // As PileCheck, without the inside test: 1 or 2.
    int16_t PileCheckLt(int16_t vLeft, int16_t vTop, int16_t vTLeft, int16_t vTTop, int16_t vTWd,
                        int16_t vTHt) const;
    // 0 when the point lies within the rectangle (edges included), 1 outside.
    int16_t PileCheckPoint(int16_t vLeft, int16_t vTop, int16_t vTLeft, int16_t vTTop) const;

  private:
    bool apart(int16_t vLeft, int16_t vTop, int16_t vTLeft, int16_t vTTop, int16_t vTWd,
               int16_t vTHt) const;
    QImage& target() const;

    clsKelField* field_ = nullptr;
    int16_t fieldWidth_ = 0;
    int16_t fieldHeight_ = 0;
    const QImage* picture_ = nullptr;
    const QImage* mask_ = nullptr;
    int16_t width_ = 0;
    int16_t height_ = 0;
    int16_t left_ = 0;
    int16_t top_ = 0;
};
