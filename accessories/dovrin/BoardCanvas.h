#pragma once
// The window's kept picture, drawn on in twips: what is drawn stays until it is drawn
// over, and the window shows it when it is refreshed.

#include <QColor>
#include <QImage>
#include <QString>

class BoardCanvas {
  public:
    void resize(int widthPx, int heightPx, QColor background);
    const QImage& image() const { return image_; }
    void clear(QColor colour);

    // A filled ellipse centred on (cx, cy) with the radii given, in one colour.
    void ellipse(int cx, int cy, int rx, int ry, QColor fill, QColor outline);
    void disc(int cx, int cy, int r, QColor colour) { ellipse(cx, cy, r, r, colour, colour); }
    void line(int x1, int y1, int x2, int y2, QColor colour);
    void box(int x1, int y1, int x2, int y2, QColor fill, QColor outline);
    void outline(int x1, int y1, int x2, int y2, QColor colour);
    // Text from (x, y) in the window's font; the size it takes, in twips.
    void text(int x, int y, const QString& text, QColor colour, bool bold);
    int textWidth(const QString& text, bool bold) const;
    int textHeight(bool bold) const;

    // A raised frame around a sunken inner box, with an optional caption in the strip
    // of height stripHeight under its top edge.
    void DrawPanel(int a, int b, int c, int d, int bevel, QColor frame, QColor fill,
                   int stripHeight, const QString& caption, QColor captionColour);

  private:
    QImage image_;
};
