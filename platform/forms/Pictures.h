#pragma once
// Pictures of a known format, read as that format and nothing else. Asked for a picture
// without its format, Qt loads every image-format plugin it has to ask each whether it
// reads the file, which the start of every program would pay for.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace forms {

// A PNG file or resource; a null pixmap when it is missing or not a PNG.
QPixmap readPng(const QString& path);
// The same, as an icon; one that draws nothing when the file cannot be read.
QIcon pngIcon(const QString& path);

}  // namespace forms
