/*
 * Checks the pictures and the looping sound that the art functions produce, by measuring the
 * results rather than comparing them with stored copies. The picture list is matched by file name
 * against a table of sizes, then single images are read pixel by pixel for transparency, mirroring
 * and seams. The sound is sampled directly and also sent through the wave writer and reader.
 */
#include <gtest/gtest.h>

#include <QtEndian>
#include <map>

#include "DizizodFiles.h"
#include "art/Art.h"

using namespace dizizod;

namespace {

TEST(DizizodArtTest, EveryPictureHasTheSizeTheWindowDrawsWith) {
    const std::map<QString, QSize> sizes = {
        {files::waterTile(), {160, 32}},   {files::bottomStrip(), {940, 100}},
        {files::food(), {41, 29}},         {files::decoration(), {223, 74}},
        {files::fishLeft(0), {310, 120}},  {files::fishLeft(1), {310, 120}},
        {files::fishRight(0), {310, 120}}, {files::fishRight(1), {310, 120}},
        {files::fishEating(), {266, 193}}, {files::bubble(), {29, 31}},
    };
    const auto pictures = art::pictures();
    ASSERT_EQ(pictures.size(), sizes.size());
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.fileName.toStdString());
        // The name has to be known before at() looks it up, since at() throws on a missing key.
        ASSERT_TRUE(sizes.count(p.fileName));
        EXPECT_EQ(p.image.size(), sizes.at(p.fileName));
    }
}

TEST(DizizodArtTest, PicturesOverTheWaterAreTransparentAroundTheirShape) {
    for (const QImage& img : {art::fish(false, 0), art::fish(true, 1), art::fishEating(),
                              art::frog(), art::bubble(), art::decoration()}) {
        EXPECT_TRUE(img.hasAlphaChannel());
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, 0)), 0);
        // ... and show something in their middle.
        int opaque = 0;
        // A pixel counts when its alpha is above 200, and more than a tenth of the area must
        // count: for the 29 by 31 bubble, 899 / 10 = 89, so at least 90 pixels.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 200;
        EXPECT_GT(opaque, img.width() * img.height() / 10);
    }
}

TEST(DizizodArtTest, RightFacingFramesMirrorTheLeftOnes) {
    for (int frame : {0, 1})
        EXPECT_EQ(art::fish(true, frame), art::fish(false, frame).mirrored(true, false));
    EXPECT_NE(art::fish(false, 0), art::fish(false, 1));
}

TEST(DizizodArtTest, WaterTileIsOpaqueAndJoinsItsNeighbours) {
    // The picture is 160 px wide; only its first 32 px square is examined.
    const QImage tile = art::waterTile().copy(0, 0, 32, 32);
    int seam = 0;
    int inside = 0;
    for (int y = 0; y < 32; ++y) {
        EXPECT_EQ(qAlpha(tile.pixel(0, y)), 255);
        // The step across the seam is no larger than the steps inside the tile.
        const auto step = [&tile](int x1, int y1, int x2, int y2) {
            const QRgb a = tile.pixel(x1, y1);
            const QRgb b = tile.pixel(x2, y2);
            return std::abs(qBlue(a) - qBlue(b)) + std::abs(qGreen(a) - qGreen(b));
        };
        seam = std::max(seam, step(31, y, 0, y));
        // Here y runs along the bottom row, comparing it with the top row, as the line above
        // compares the right column with the left.
        seam = std::max(seam, step(y, 31, y, 0));
        for (int x = 0; x < 31; ++x)
            inside = std::max({inside, step(x, y, x + 1, y), step(y, x, y, x + 1)});
    }
    EXPECT_LE(seam, inside + 4);
}

TEST(DizizodArtTest, BabbleIsAShortMonoLoopWithoutASeam) {
    const WaveSound s = art::babble();
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.sample, WaveSound::Sample::Int16);
    EXPECT_GE(s.frames(), s.sampleRate);  // at least a second
    const auto sample = [&s](qint64 i) {
        // Two bytes per frame holds only for mono 16-bit data, which the checks above establish.
        return qFromLittleEndian<qint16>(s.data.constData() + 2 * i);
    };
    // The end flows into the start: no jump larger than the murmur's own steps.
    EXPECT_LT(std::abs(sample(s.frames() - 1) - sample(0)), 3000);
    // Read back through the reader the window uses.
    const auto back = readWave(waveFileBytes(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data, s.data);
}

}  // namespace
