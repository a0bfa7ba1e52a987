#pragma once
// A picture box: a control that keeps a picture and shows it, and can serve as the
// stage of a drawing field. Its scale is the pixel.

#include <QImage>
#include <QWidget>

#include "sprites/KelStage.h"

class PictureBox : public QWidget, public KelStage {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Loads a picture file; a missing or unreadable file leaves the box empty. True when
    // a picture was loaded.
    bool LoadPicture(const QString& path);
    // Null while the box holds no loaded picture.
    const QImage& picture() const { return picture_; }
    bool hasPicture() const { return loaded_; }

    QImage& stagePicture() override;
    double ScaleWidth() const override { return width(); }
    double ScaleHeight() const override { return height(); }
    void stageChanged() override { update(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
    bool loaded_ = false;
};
