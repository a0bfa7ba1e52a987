/*
 * Reads and writes the viewer's two colours in its settings file, converting between stored
 * numbers and QColor, and replaces a pair that would hide the text.
 */
#include "ViewerSettings.h"

#include "paths/ProgramFolder.h"
#include "profile/ProfileFile.h"

namespace columbra {

// For example 98559 (0x0180FF) gives red 255, green 128 and blue 1.
QColor colourFromStored(qint64 stored) {
    return QColor(int(stored & 0xFF), int((stored >> 8) & 0xFF), int((stored >> 16) & 0xFF));
}

qint64 storedFromColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return qint64(rgb.red()) | (qint64(rgb.green()) << 8) | (qint64(rgb.blue()) << 16);
}

Colours readColours(const QString& iniPath) {
    const profile::ProfileFile file(iniPath);
    Colours c;
    // The round trip through QColor drops the bits above the third byte, so 0x1000000 and 0
    // compare as equal below.
    c.text = storedFromColour(colourFromStored(file.readInt(keys::section(), keys::textColour())));
    c.background =
        storedFromColour(colourFromStored(file.readInt(keys::section(), keys::backgroundColour())));
    if (c.text == c.background) return Colours{};
    return c;
}

namespace {

// The number is written as given; surplus high bits are dropped only on reading.
platform::Status writeColour(const QString& iniPath, const QString& key, qint64 stored) {
    return profile::ProfileFile(iniPath).writeText(keys::section(), key, QString::number(stored));
}

}  // namespace

platform::Status writeTextColour(const QString& iniPath, qint64 stored) {
    return writeColour(iniPath, keys::textColour(), stored);
}

platform::Status writeBackgroundColour(const QString& iniPath, qint64 stored) {
    return writeColour(iniPath, keys::backgroundColour(), stored);
}

QString iniPathIn(const QString& folder) {
    return paths::resolveUnder(folder, QStringLiteral("ini.ini"));
}

}  // namespace columbra
