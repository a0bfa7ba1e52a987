#pragma once
// The shapes a font itself designed for vertical writing: a Japanese OpenType font
// carries, in its `vert` (or `vrt2`) feature, a glyph for each character that vertical
// writing draws otherwise than horizontal text (small kana and the commas moved to the
// upper right, brackets, dashes, ellipses and the long vowel mark turned). Each such
// glyph is designed to sit in the same em box as the upright one, so it is placed in a
// cell exactly as an upright character is.

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <memory>
#include <optional>
#include <vector>

namespace columbra {

struct VerticalGlyph {
    QRawFont font;      // the face that draws the character, at the text's pixel size
    quint32 glyph = 0;  // its vertical form in that face
    double advance = 0;
};

class VerticalForms {
  public:
    explicit VerticalForms(const QFont& font);
    ~VerticalForms();
    VerticalForms(const VerticalForms&) = delete;
    VerticalForms& operator=(const VerticalForms&) = delete;

    // The vertical form of ch in the face that draws it in the font, or nothing when
    // that face has none for it (then the character keeps its horizontal shape).
    std::optional<VerticalGlyph> of(char32_t ch);

  private:
    struct Shaper;
    Shaper& shaperFor(const QRawFont& face);
    std::optional<VerticalGlyph> find(char32_t ch);

    QFont font_;
    // Looked up once per character: a text of a few thousand characters uses a few
    // hundred distinct ones, and the page is painted twice a second.
    QHash<char32_t, std::optional<VerticalGlyph>> forms_;
    std::vector<std::unique_ptr<Shaper>> shapers_;
};

}  // namespace columbra
