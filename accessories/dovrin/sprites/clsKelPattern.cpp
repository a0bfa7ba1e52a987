/*
 * Copies a rectangle of a source picture onto a field's image and classifies where that rectangle
 * would lie. Both paint methods get the destination from target() and leave conversion and drawing
 * to transfer(). setField() must come before painting, and it records the size PosCheck() tests
 * against. The PileCheck methods compare coordinates only and need no field.
 */
#include "clsKelPattern.h"

#include <QPainter>
#include <stdexcept>

#include "KelNumbers.h"
#include "clsKelField.h"

using kel::to16;

// The pointer is stored before the check, so a null argument detaches the old field even though
// the call throws.
void clsKelPattern::setField(clsKelField* vField) {
    field_ = vField;
    if (!vField) throw std::logic_error("no field");
    fieldWidth_ = to16(vField->Width());
    fieldHeight_ = to16(vField->Height());
}

QImage& clsKelPattern::target() const {
    if (!field_) throw std::logic_error("the pattern has no field");
    // A field without an image yields this shared null image, on which transfer() returns without
    // drawing.
    static QImage none;
    return field_->Hdc() ? *field_->Hdc() : none;
}

namespace {

// Converting the destination replaces the field's own image; the source is converted into a local
// copy and stays as it was.
void transfer(QImage& to, int x, int y, const QImage* from, QRect rect,
              QPainter::CompositionMode mode) {
    if (!from) throw std::logic_error("the pattern has no picture");
    if (to.isNull() || from->isNull()) return;
    // Raster operations need a surface of plain 32-bit pixels.
    if (to.format() != QImage::Format_RGB32) to = to.convertToFormat(QImage::Format_RGB32);
    const QImage source = from->format() == QImage::Format_RGB32
                              ? *from
                              : from->convertToFormat(QImage::Format_RGB32);
    QPainter p(&to);
    p.setCompositionMode(mode);
    p.drawImage(QPoint(x, y), source, rect);
}

}  // namespace

void clsKelPattern::Paint(int16_t vLeft, int16_t vTop) const {
    transfer(target(), vLeft, vTop, picture_, QRect(left_, top_, width_, height_),
             QPainter::CompositionMode_Source);
}

void clsKelPattern::PaintEx(int16_t vLeft, int16_t vTop) const {
    QImage& to = target();
    const QRect rect(left_, top_, width_, height_);
    // Where the mask is black the AND clears the field to 0, so the XOR leaves exactly the
    // picture's colour. In reverse order the AND would erase the picture there.
    transfer(to, vLeft, vTop, mask_, rect, QPainter::RasterOp_SourceAndDestination);
    transfer(to, vLeft, vTop, picture_, rect, QPainter::RasterOp_SourceXorDestination);
}

int16_t clsKelPattern::PosCheck(int16_t vLeft, int16_t vTop) const {
    const int16_t right = to16(vLeft + width_);
    const int16_t bottom = to16(vTop + height_);
    // Tested first, because a rectangle wholly outside also passes the next test. In a field 100
    // wide, a width of 20 gives 0 at left 80, 2 at 81 and 1 at 101.
    if (right < 0 || vLeft > fieldWidth_ || bottom < 0 || vTop > fieldHeight_) return 1;
    if (vLeft < 0 || right > fieldWidth_ || vTop < 0 || bottom > fieldHeight_) return 2;
    return 0;
}

bool clsKelPattern::apart(int16_t vLeft, int16_t vTop, int16_t vTLeft, int16_t vTTop, int16_t vTWd,
                          int16_t vTHt) const {
    const int16_t right = to16(vLeft + width_);
    const int16_t bottom = to16(vTop + height_);
    const int16_t tRight = to16(vTLeft + vTWd);
    const int16_t tBottom = to16(vTTop + vTHt);
    return vLeft > tRight || right < vTLeft || vTop > tBottom || bottom < vTTop;
}

int16_t clsKelPattern::PileCheck(int16_t vLeft, int16_t vTop, int16_t vTLeft, int16_t vTTop,
                                 int16_t vTWd, int16_t vTHt) const {
    if (apart(vLeft, vTop, vTLeft, vTTop, vTWd, vTHt)) return 1;
    if (vLeft >= vTLeft && vLeft + width_ <= vTLeft + vTWd && vTop >= vTTop &&
        vTop + height_ <= vTTop + vTHt)
        return 0;
    return 2;
}

int16_t clsKelPattern::PileCheckLt(int16_t vLeft, int16_t vTop, int16_t vTLeft, int16_t vTTop,
                                   int16_t vTWd, int16_t vTHt) const {
    return apart(vLeft, vTop, vTLeft, vTTop, vTWd, vTHt) ? 1 : 2;
}

int16_t clsKelPattern::PileCheckPoint(int16_t vLeft, int16_t vTop, int16_t vTLeft,
                                      int16_t vTTop) const {
    const int16_t right = to16(vLeft + width_);
    const int16_t bottom = to16(vTop + height_);
    return vTLeft < vLeft || vTLeft > right || vTTop < vTop || vTTop > bottom ? 1 : 0;
}
