// The sprite kit on plain pictures: field sizes and transfers, pattern bounds and
// overlaps, frame stepping, movement and movement queues.

#include <gtest/gtest.h>

#include <stdexcept>

#include "sprites/clsKelCharacter.h"
#include "sprites/clsKelField.h"
#include "sprites/clsKelMQL.h"
#include "sprites/clsKelSprite.h"

namespace {

// Keeps the stage in a plain picture in memory. The picture is public so that a test can read back
// what a field painted, and the counter shows how often the stage was told of a change.
class TestStage : public KelStage {
  public:
    // The default fill is neither black nor white, so a pixel that a cleared field failed to reach
    // stands out.
    TestStage(int w, int h, QColor fill = QColor(10, 20, 30))
        : picture(w, h, QImage::Format_RGB32) {
        picture.fill(fill);
    }
    QImage& stagePicture() override { return picture; }
    double ScaleWidth() const override { return picture.width(); }
    double ScaleHeight() const override { return picture.height(); }
    void stageChanged() override { ++changes; }
    QImage picture;
    int changes = 0;
};

// A pattern of w x h on a field of fw x fh.
struct PatternOnField {
    // CreateEx() takes the surface size as given, whereas Create() adds its extras to the stage's
    // size. The pattern gets no picture, because the bounds and overlap checks need only its size
    // and its field.
    PatternOnField(int fw, int fh, int w, int h) : stage(fw, fh) {
        field.CreateEx(&stage, fw, fh);
        pattern.setField(&field);
        pattern.setWidth(int16_t(w));
        pattern.setHeight(int16_t(h));
    }
    // Members are destroyed in reverse order, so the pattern goes before the field it was given,
    // and the field before its stage.
    TestStage stage;
    clsKelField field;
    clsKelPattern pattern;
};

// A sprite of 12 frames, frame i filled with grey level 10 * i.
struct TwelveFrames {
    // Twelve cells of 36 pixels and a left margin of 4 make the width of 436. Frame 11 starts at 4
    // + 36 * 11 = 400 and ends at 431, which leaves 4 pixels on the right.
    TwelveFrames() : stage(28, 28), source(436, 40, QImage::Format_RGB32) {
        source.fill(Qt::black);
        // The level goes into the red channel alone, so a painted pixel tells its frame: frame 5
        // reads back as qRgb(50, 0, 0).
        for (int i = 0; i < 12; ++i)
            for (int y = 4; y < 36; ++y)
                for (int x = 0; x < 32; ++x) source.setPixel(4 + 36 * i + x, y, qRgb(10 * i, 0, 0));
        field.Create(&stage, 0, 0);
        sprite.Create(&field, &source, &source, 12);
        // Create() is told how many frames there are but not where they lie, so each rectangle is
        // set after it.
        for (int16_t i = 0; i < 12; ++i) sprite.SetPtnPic(i, int16_t(4 + 36 * i), 4, 32, 32);
    }
    TestStage stage;
    QImage source;
    clsKelField field;
    clsKelSprite sprite;
};

}  // namespace

TEST(SpriteField, SurfaceSizesFollowTheStageAndTheExtras) {
    TestStage stage(28, 28);
    clsKelField f;
    f.Create(&stage, 0, 0);
    EXPECT_EQ(f.Width(), 28);
    EXPECT_EQ(f.Height(), 28);
    f.Delete();
    // The extras add to the stage's size: 28 + 32 = 60 and 28 + 16 = 44.
    f.Create(&stage, 32, 16);
    EXPECT_EQ(f.Width(), 60);
    EXPECT_EQ(f.Height(), 44);
    f.ClsW();
    f.Paint();  // 60 x 44 onto the 28 x 28 stage: clipped, no fault
    EXPECT_EQ(stage.picture.pixel(27, 27), qRgb(255, 255, 255));
    // ClsW() works on the field's own surface and leaves the stage alone, so the single Paint()
    // accounts for the one change.
    EXPECT_EQ(stage.changes, 1);
    clsKelField g;
    g.CreateEx(&stage, 100, 50);
    EXPECT_EQ(g.Width(), 100);
    EXPECT_EQ(g.Height(), 50);
}

TEST(SpriteField, ClearPaintAndGetPicture) {
    TestStage stage(40, 30);
    clsKelField f;
    f.Create(&stage, 0, 0);
    f.ClsB();
    f.Paint();
    EXPECT_EQ(stage.picture.pixel(39, 29), qRgb(0, 0, 0));
    f.ClsW();
    f.Paint();
    EXPECT_EQ(stage.picture.pixel(0, 0), qRgb(255, 255, 255));

    // The field is already white here. Without this odd pixel the stage would be plain white too,
    // and the comparison below would pass even if GetPicture() copied nothing.
    stage.picture.setPixel(5, 6, qRgb(1, 2, 3));
    const QImage before = stage.picture;
    f.GetPicture();
    f.Paint();
    EXPECT_EQ(stage.picture, before);

    // A narrower width works on a strip of the same surface.
    f.setWidth(10);
    f.ClsB();
    f.Paint();
    // Width 10 covers columns 0 to 9. Column 10 keeps the white of the earlier paint.
    EXPECT_EQ(stage.picture.pixel(9, 10), qRgb(0, 0, 0));
    EXPECT_EQ(stage.picture.pixel(10, 10), qRgb(255, 255, 255));
}

TEST(SpriteField, LinesLeaveOutTheEndPointAndDeleteIsSafeTwice) {
    TestStage stage(10, 10);
    clsKelField f;
    f.Create(&stage, 0, 0);
    f.ClsB();
    f.LineEx(1, 1, 5, 1);  // default pen: black on black
    f.setForeColor(QColor(255, 0, 0));
    // From x = 1 to x = 5 the line colours 1, 2, 3 and 4.
    f.LineEx(1, 2, 5, 2);
    f.Paint();
    EXPECT_EQ(stage.picture.pixel(1, 2), qRgb(255, 0, 0));
    EXPECT_EQ(stage.picture.pixel(4, 2), qRgb(255, 0, 0));
    EXPECT_EQ(stage.picture.pixel(5, 2), qRgb(0, 0, 0));
    EXPECT_EQ(stage.picture.pixel(3, 1), qRgb(0, 0, 0));
    f.Delete();
    EXPECT_EQ(f.Hdc(), nullptr);
    f.Delete();
    f.ClsB();  // no surface: nothing happens
    // Painting without a surface is an error, while clearing or deleting without one is let pass.
    EXPECT_THROW(f.Paint(), std::logic_error);
}

// PosCheck() gives 0 when the pattern lies wholly on the field, 1 when it is clear of it and 2 in
// between. Touching edges count as 2: at x = -32 the right edge is at 0, and only -33 is outside.
// At x = 68 the right edge is 68 + 32 = 100, which still fits, and 69 does not.
TEST(SpritePattern, PlaceAgainstTheField) {
    PatternOnField p(100, 100, 32, 32);
    const struct {
        int16_t x, y, expected;
    } cases[] = {{0, 0, 0},   {68, 68, 0}, {69, 0, 2},  {-1, 0, 2},  {-32, 0, 2},
                 {-33, 0, 1}, {101, 0, 1}, {0, 101, 1}, {100, 0, 2}, {0, -33, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(p.pattern.PosCheck(c.x, c.y), c.expected) << c.x << "," << c.y;
    // The right edge would be 32767 + 32, which a 16-bit coordinate cannot hold, so the check
    // throws instead of wrapping to a negative place.
    EXPECT_THROW(p.pattern.PosCheck(32767, 0), std::overflow_error);
}

// Both checks give 1 for rectangles that are apart and 2 for ones that touch or overlap. They
// differ when the pattern lies wholly within the other rectangle, equal rectangles included:
// PileCheck() then gives 0 and PileCheckLt() still 2. The relation is one-way, so the 2 x 2
// rectangle inside the pattern gives 2 from both.
TEST(SpritePattern, OverlapWithRectanglesAndPoints) {
    PatternOnField p(100, 100, 10, 10);
    const struct {
        int16_t l, t, w, h, pile, pileLt;
    } cases[] = {{10, 0, 5, 5, 2, 2},  {11, 0, 5, 5, 1, 1}, {-5, -5, 30, 30, 0, 2},
                 {0, 0, 10, 10, 0, 2}, {-6, 0, 5, 5, 1, 1}, {5, 5, 2, 2, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.w << "," << c.h);
        EXPECT_EQ(p.pattern.PileCheck(0, 0, c.l, c.t, c.w, c.h), c.pile);
        EXPECT_EQ(p.pattern.PileCheckLt(0, 0, c.l, c.t, c.w, c.h), c.pileLt);
    }
    // A point is either inside (0) or outside (1). The far edges belong to the pattern, so 10 is
    // inside a width of 10 and 11 is not.
    const struct {
        int16_t x, y, expected;
    } points[] = {{0, 0, 0}, {10, 10, 0}, {11, 5, 1}, {-1, 5, 1}, {5, 11, 1}};
    for (const auto& c : points)
        EXPECT_EQ(p.pattern.PileCheckPoint(0, 0, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(SpritePattern, MaskedPaintKeepsTheBackgroundWhereTheMaskIsWhite) {
    TestStage stage(4, 1);
    clsKelField f;
    f.CreateEx(&stage, 4, 1);
    QImage picture(4, 1, QImage::Format_RGB32), mask(4, 1, QImage::Format_RGB32);
    // Opaque, opaque, transparent, transparent.
    picture.setPixel(0, 0, qRgb(200, 100, 50));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    picture.setPixel(2, 0, qRgb(0, 0, 0));
    picture.setPixel(3, 0, qRgb(0, 0, 0));
    mask.setPixel(0, 0, qRgb(0, 0, 0));
    mask.setPixel(1, 0, qRgb(0, 0, 0));
    mask.setPixel(2, 0, qRgb(255, 255, 255));
    mask.setPixel(3, 0, qRgb(255, 255, 255));
    clsKelPattern p;
    p.setField(&f);
    p.setPicture(&picture);
    p.setMask(&mask);
    p.setWidth(4);
    p.setHeight(1);
    // Hdc() gives the field's own picture, so the background can be set and the result read
    // without painting to the stage.
    f.Hdc()->fill(qRgb(9, 99, 199));
    p.PaintEx(0, 0);
    EXPECT_EQ(f.Hdc()->pixel(0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(f.Hdc()->pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(f.Hdc()->pixel(2, 0), qRgb(9, 99, 199));
    EXPECT_EQ(f.Hdc()->pixel(3, 0), qRgb(9, 99, 199));
    // Paint() takes no notice of the mask, so the picture's black now covers the background that
    // PaintEx() had kept.
    p.Paint(0, 0);
    EXPECT_EQ(f.Hdc()->pixel(3, 0), qRgb(0, 0, 0));
}

TEST(SpriteSprite, TableOfPatterns) {
    TwelveFrames s;
    EXPECT_EQ(s.sprite.PtNoMax(), 11);
    EXPECT_EQ(s.sprite.Width(11), 32);
    EXPECT_EQ(s.sprite.Pattern(3).Left(), 4 + 36 * 3);
    // A width or height below 1 is accepted and raised to 1, so the call still succeeds.
    EXPECT_TRUE(s.sprite.SetPtnPic(0, 4, 4, 0, -5));
    EXPECT_EQ(s.sprite.Width(0), 1);
    EXPECT_EQ(s.sprite.Height(0), 1);
    // A bad index is only reported by the return value here, but Pattern() and Paint() throw for
    // it.
    EXPECT_FALSE(s.sprite.SetPtnPic(12, 0, 0, 1, 1));
    EXPECT_FALSE(s.sprite.SetPtnPic(-1, 0, 0, 1, 1));
    EXPECT_THROW(s.sprite.Pattern(12), std::out_of_range);
    EXPECT_THROW(s.sprite.Paint(-1, 0, 0), std::out_of_range);

    clsKelSprite none;
    EXPECT_THROW(none.Create(&s.field, &s.source, &s.source, 0), std::out_of_range);
    EXPECT_FALSE(none.SetPtnPic(0, 0, 0, 1, 1));

    // Frame 0 is now 1 x 1, so another frame is painted. The 32 x 32 frame is clipped to the 28 x
    // 28 field, whose last pixel is read.
    s.sprite.Paint(5, 0, 0);
    EXPECT_EQ(s.field.Hdc()->pixel(27, 27), qRgb(50, 0, 0));
}

// Each move adds the speed to the place and only then the acceleration to the speed. From 10 the
// places are 10 + 2 = 12, 12 + 2.5 = 14.5 and 14.5 + 3 = 17.5.
TEST(SpriteCharacter, MovesBySpeedBeforeAcceleration) {
    TwelveFrames s;
    clsKelCharacter c;
    c.Create(&s.sprite, 10, 20, 0, 1);
    c.setLeftTrans(2);
    c.setTopTrans(0);
    c.setLeftAccel(0.5f);
    c.Move();
    EXPECT_FLOAT_EQ(c.Left(), 12);
    EXPECT_FLOAT_EQ(c.Top(), 20);
    c.Move();
    EXPECT_FLOAT_EQ(c.Left(), 14.5f);
    c.Move();  // speed 3 after the second move
    EXPECT_FLOAT_EQ(c.Left(), 17.5f);
}

TEST(SpriteCharacter, PositionsRoundHalfToEven) {
    TwelveFrames s;
    clsKelCharacter c;
    c.Create(&s.sprite, 0, 0, 0, 1);
    const struct {
        float left;
        int16_t paintedAt;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {2.4f, 2}, {2.6f, 3}, {0.5f, 0}};
    for (const auto& k : cases) {
        c.setLeft(k.left);
        // The frame's top-left point lies inside it exactly when it is painted there.
        EXPECT_EQ(c.PileCheckPoint(k.paintedAt, 0), 0) << k.left;
        // The point one pixel to the left must be outside, which pins the painted place exactly.
        // Rounding halves upwards would put 2.5 at 3 and fail here.
        EXPECT_EQ(c.PileCheckPoint(int16_t(k.paintedAt - 1), 0), 1) << k.left;
    }
    c.setLeft(40000.0f);
    // setLeft() takes the large value, and the error comes only when the place has to become a
    // 16-bit coordinate.
    EXPECT_THROW(c.PosCheck(), std::overflow_error);
}

TEST(SpriteCharacter, FrameStepping) {
    TwelveFrames s;
    clsKelCharacter c;
    c.Create(&s.sprite, 0, 0, 0, 1);
    c.setPtNo(11);
    // True means that the step met an end of the table. The plain steps then stay on the frame,
    // and the Lp ones go round to the other end.
    EXPECT_TRUE(c.SetNextPt());
    EXPECT_EQ(c.PtNo(), 11);
    EXPECT_TRUE(c.SetNextPtLp());
    EXPECT_EQ(c.PtNo(), 0);
    EXPECT_TRUE(c.SetBeforePtLp());
    EXPECT_EQ(c.PtNo(), 11);
    c.setPtNo(0);
    EXPECT_TRUE(c.SetBeforePt());
    EXPECT_EQ(c.PtNo(), 0);
    EXPECT_FALSE(c.SetNextPt());
    EXPECT_EQ(c.PtNo(), 1);
    c.setPtNo(12);  // out of range: ignored
    EXPECT_EQ(c.PtNo(), 1);
    c.setPtNo(-1);
    EXPECT_EQ(c.PtNo(), 1);
}

TEST(SpriteCharacter, AutoAnimeChangesOnEveryIntervalthCall) {
    TwelveFrames s;
    clsKelCharacter c;
    c.Create(&s.sprite, 0, 0, 0, 3);
    std::vector<int> changedAt;
    int16_t last = c.PtNo();
    for (int call = 1; call <= 12; ++call) {
        c.AutoAnime(2);
        if (c.PtNo() != last) changedAt.push_back(call);
        last = c.PtNo();
    }
    EXPECT_EQ(changedAt, (std::vector<int>{3, 6, 9, 12}));

    c.Create(&s.sprite, 0, 0, 0, 1);
    // With interval 1 each call is due, so eleven calls of type 0 lead from frame 0 to frame 11.
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(c.AutoAnime(0), 0);
    EXPECT_EQ(c.PtNo(), 11);
    // At the last frame type 0 reports -1 and stays there, as type 1 then steps back to 10.
    EXPECT_EQ(c.AutoAnime(0), -1);
    EXPECT_EQ(c.AutoAnime(1), 0);
    EXPECT_EQ(c.PtNo(), 10);

    // An unknown type changes no frame but restarts the count when a change was due.
    c.Create(&s.sprite, 0, 0, 0, 2);
    // With interval 2 this call only counts. The next is due but has an unknown type, so the count
    // restarts, and two more calls are needed to reach frame 1.
    EXPECT_EQ(c.AutoAnime(2), 0);
    EXPECT_EQ(c.AutoAnime(5), 0);
    EXPECT_EQ(c.PtNo(), 0);
    EXPECT_EQ(c.AutoAnime(2), 0);
    EXPECT_EQ(c.PtNo(), 0) << "the count started again after type 5";
    c.AutoAnime(2);
    EXPECT_EQ(c.PtNo(), 1);
}

TEST(SpriteCharacter, FollowsAMovementQueueForEver) {
    TwelveFrames s;
    clsKelMQL q;
    EXPECT_EQ(q.MqlMax(), 0);
    EXPECT_EQ(q.MoveCt(0), 0);
    q.Add(0, 4, 0, 3, 0);
    q.Add(0, 0, 1, 2, 1);
    EXPECT_EQ(q.MqlMax(), 2);
    // Two steps have the indexes 0 and 1, so 2 is already out of range.
    EXPECT_THROW(q.vX(2), std::out_of_range);
    clsKelCharacter c;
    c.Create(&s.sprite, 0, 0, 0, 1);
    c.setMQL(&q);
    const struct {
        float left, top;
    } after[] = {{4, 0}, {8, 0}, {12, 0}, {16, 1}, {20, 1}, {24, 1}};
    // The first three moves go by (4, 0) and the fourth by (4, 1). The fifth begins the queue
    // again.
    for (const auto& a : after) {
        c.MoveMQL();
        EXPECT_FLOAT_EQ(c.Left(), a.left);
        EXPECT_FLOAT_EQ(c.Top(), a.top);
    }
    // The fifth move started step 0 again: speed (4, 0), no acceleration.
    c.Move();
    EXPECT_FLOAT_EQ(c.Top(), 1);
}

TEST(SpriteCharacter, BoundsAndOverlapThroughTheCurrentFrame) {
    TwelveFrames s;  // field 28 x 28, frames 32 x 32
    clsKelCharacter a, b;
    a.Create(&s.sprite, 0, 0, 0, 1);
    b.Create(&s.sprite, 32, 0, 0, 1);
    // A 32 x 32 frame cannot fit on a 28 x 28 field, so even at the origin it sticks out.
    EXPECT_EQ(a.PosCheck(), 2);
    EXPECT_EQ(a.VerPosCheck(-40, 0), 1);
    EXPECT_EQ(a.PileCheck(b), 2);  // touching edges
    b.setLeft(33);
    EXPECT_EQ(a.PileCheck(b), 1);
    EXPECT_EQ(a.PileCheckLt(b), 1);
    b.setLeft(0);
    EXPECT_EQ(a.PileCheck(b), 0);
    EXPECT_EQ(a.PileCheckLt(b), 2);
    EXPECT_EQ(a.PileCheckPoint(32, 32), 0);  // the bottom-right corner counts as inside
    clsKelCharacter none;
    // A character that was never created has no sprite to work with, and using it is an error.
    EXPECT_THROW(none.Paint(), std::logic_error);
    EXPECT_THROW(none.MoveMQL(), std::logic_error);
}
