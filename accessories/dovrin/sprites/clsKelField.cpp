/*
 * Keeps a picture in memory, draws into it and copies it to a stage. Create or CreateEx binds the
 * stage and makes the surface; the drawing calls then work on hdc_, which is the field's own
 * surface unless a caller sets another picture. The stage is borrowed and must stay alive until
 * Delete or a new binding.
 */
#include "clsKelField.h"

#include <QPainter>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

// A block copy between two pictures, clipped to both.
void copyBlock(QImage& to, int toX, int toY, const QImage& from, int fromX, int fromY, int w,
               int h) {
    if (to.isNull() || from.isNull() || w <= 0 || h <= 0) return;
    QPainter p(&to);
    // Source mode overwrites the target's pixels instead of blending with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(toX, toY), from, QRect(fromX, fromY, w, h));
}

}  // namespace

KelStage& clsKelField::stage() const {
    if (!stage_) throw std::logic_error("the field has no stage");
    return *stage_;
}

void clsKelField::makeSurface(KelStage* stage, long long width, long long height) {
    if (!stage) throw std::logic_error("the field has no stage");
    // Sizes arrive in 64 bits so that this test runs before they are narrowed to int. Zero or
    // negative sizes pass and give a null surface.
    if (width < INT_MIN || width > INT_MAX || height < INT_MIN || height > INT_MAX)
        throw std::overflow_error("surface size overflow");
    stage_ = stage;
    width_ = int(width);
    height_ = int(height);
    // A surface that cannot be made stays null, and drawing into it does nothing.
    surface_ = width_ > 0 && height_ > 0 ? QImage(width_, height_, QImage::Format_RGB32) : QImage();
    hdc_ = &surface_;
}

void clsKelField::Create(KelStage* vPicStage, int vPlusWd, int vPlusHt) {
    if (!vPicStage) throw std::logic_error("the field has no stage");
    const double w = std::round(vPicStage->ScaleWidth()) + vPlusWd;
    const double h = std::round(vPicStage->ScaleHeight()) + vPlusHt;
    // Written as a negation so that NaN, which fails every comparison, is refused too, before the
    // casts below.
    if (!(std::fabs(w) <= INT_MAX && std::fabs(h) <= INT_MAX))
        throw std::overflow_error("surface size overflow");
    makeSurface(vPicStage, (long long)w, (long long)h);
}

void clsKelField::CreateEx(KelStage* vPicStage, int vWd, int vHt) {
    makeSurface(vPicStage, vWd, vHt);
}

void clsKelField::fill(QColor colour) {
    if (!hdc_ || hdc_->isNull()) return;
    QPainter p(hdc_);
    p.fillRect(QRect(0, 0, width_, height_), colour);
}

void clsKelField::ClsB() { fill(Qt::black); }
void clsKelField::ClsW() { fill(Qt::white); }

void clsKelField::LineEx(int X1, int Y1, int X2, int Y2) {
    if (!hdc_ || hdc_->isNull()) return;
    const QRgb colour = pen_.rgb();
    long long x = X1, y = Y1;
    const long long dx = std::llabs((long long)X2 - X1), dy = -std::llabs((long long)Y2 - Y1);
    const int sx = X1 < X2 ? 1 : -1, sy = Y1 < Y2 ? 1 : -1;
    // err balances the two axes, and each round steps x, y or both. From (0, 0) to (3, 1) it
    // starts at 3 - 1 = 2 and draws (0, 0), (1, 0) and (2, 1).
    long long err = dx + dy;
    while (x != X2 || y != Y2) {
        // Points outside the picture are skipped but still walked through, so a line that starts
        // outside enters at the right place.
        if (x >= 0 && y >= 0 && x < hdc_->width() && y < hdc_->height())
            hdc_->setPixel(int(x), int(y), colour);
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void clsKelField::Paint() {
    KelStage& s = stage();
    if (!hdc_) return;
    copyBlock(s.stagePicture(), 0, 0, *hdc_, 0, 0, width_, height_);
    s.stageChanged();
}

void clsKelField::GetPicture() {
    KelStage& s = stage();
    if (!hdc_) return;
    // QImage copies share pixels until one is written, so the source stays intact even if hdc_ is
    // the stage's own picture.
    const QImage from = s.stagePicture();
    copyBlock(*hdc_, 0, 0, from, 0, 0, width_, height_);
}

void clsKelField::Delete() {
    stage_ = nullptr;
    surface_ = QImage();
    // From here on Paint and GetPicture throw for want of a stage, while fills and lines do
    // nothing.
    hdc_ = nullptr;
    pen_ = Qt::black;
}
