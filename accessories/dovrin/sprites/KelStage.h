#pragma once
// Anything a drawing field can be bound to: a picture that the field copies into and out
// of, with an inner size in the stage's own scale.

#include <QImage>

class KelStage {
  public:
    virtual ~KelStage() = default;
    virtual QImage& stagePicture() = 0;
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    // Told after the field copied a frame onto the stage, so that it can show it.
    virtual void stageChanged() {}
};
