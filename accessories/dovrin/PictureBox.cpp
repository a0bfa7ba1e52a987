#include "PictureBox.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

bool PictureBox::LoadPicture(const QString& path) {
    // Only a picture that can be decoded whole replaces the empty box; a pipe or a
    // device under its name is never opened, as the read would never end.
    QImage image;
    if (QFileInfo(path).isFile()) image = QImageReader(path).read();
    loaded_ = !image.isNull();
    picture_ = loaded_ ? image.convertToFormat(QImage::Format_RGB32) : QImage();
    update();
    return loaded_;
}

QImage& PictureBox::stagePicture() {
    if (picture_.size() != size()) {
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(Qt::black);
        if (!picture_.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, picture_);
        }
        picture_ = grown;
    }
    return picture_;
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}
