#pragma once
// The kit's off-screen surface: frames are built in memory and reach the stage in one
// copy of the whole surface.

#include <QColor>
#include <QImage>

#include "KelStage.h"

class clsKelField {
  public:
    clsKelField() = default;
    ~clsKelField() { Delete(); }
    clsKelField(const clsKelField&) = delete;
    clsKelField& operator=(const clsKelField&) = delete;

    int Width() const { return width_; }
    void setWidth(int v) { width_ = v; }
    int Height() const { return height_; }
    void setHeight(int v) { height_ = v; }
    // The surface drawn into; null before Create and after Delete. Setting it only
    // changes which picture the later operations use.
    QImage* Hdc() const { return hdc_; }
    void setHdc(QImage* v) { hdc_ = v; }
    void setForeColor(QColor vFCr) { pen_ = vFCr; }

    // A surface of the stage's inner size plus the extras.
    void Create(KelStage* vPicStage, int vPlusWd, int vPlusHt);
    // A surface of the given size, whatever the stage's size.
    void CreateEx(KelStage* vPicStage, int vWd, int vHt);
    void ClsB();
    void ClsW();
    // A one-pixel line in the pen colour; the end point is not drawn.
    void LineEx(int X1, int Y1, int X2, int Y2);
    // The whole surface onto the stage's top-left corner.
    void Paint();
    // The stage's picture into the surface.
    void GetPicture();
    void Delete();

  private:
    void makeSurface(KelStage* stage, long long width, long long height);
    void fill(QColor colour);
    KelStage& stage() const;

    KelStage* stage_ = nullptr;
    QImage surface_;
    QImage* hdc_ = nullptr;
    QColor pen_ = Qt::black;
    int width_ = 0;
    int height_ = 0;
};
