#include "VerticalForms.h"

#include <hb-ot.h>
#include <hb.h>

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>

namespace columbra {

namespace {

hb_blob_t* tableOf(hb_face_t*, hb_tag_t tag, void* data) {
    const auto* face = static_cast<const QRawFont*>(data);
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    const QByteArray table = face->fontTable(name);
    if (table.isEmpty()) return hb_blob_get_empty();
    return hb_blob_create(table.constData(), unsigned(table.size()), HB_MEMORY_MODE_DUPLICATE,
                          nullptr, nullptr);
}

bool hasFeature(hb_face_t* face, hb_tag_t feature) {
    unsigned count = 0;
    const unsigned total =
        hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, &count, nullptr);
    std::vector<hb_tag_t> tags(total);
    count = total;
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, &count, tags.data());
    return std::find(tags.begin(), tags.begin() + count, feature) != tags.begin() + count;
}

// Latin letters and digits stand upright in Japanese vertical writing, whatever a font's
// `vrt2` would make of them.
bool staysUpright(char32_t ch) {
    return QChar::isDigit(ch) || (QChar::isLetter(ch) && QChar::script(ch) == QChar::Script_Latin);
}

}  // namespace

struct VerticalForms::Shaper {
    explicit Shaper(const QRawFont& f) : face(f) {
        hbFace = hb_face_create_for_tables(tableOf, &face, nullptr);
        hbFont = hb_font_create(hbFace);
        buffer = hb_buffer_create();
        // Shaping top to bottom turns `vert` on by itself, looked for in every language
        // of the script, as fonts that list it under Japanese only need. A font that has
        // only `vrt2` is asked for that.
        const bool vert = hasFeature(hbFace, HB_TAG('v', 'e', 'r', 't'));
        const bool vrt2 = hasFeature(hbFace, HB_TAG('v', 'r', 't', '2'));
        if (!vert && vrt2)
            features.push_back(
                {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
        // Without either, HarfBuzz would stand the compatibility forms of the character
        // table in; the viewer's own turned symbols serve such a font instead.
        designed = vert || vrt2;
    }
    ~Shaper() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(hbFont);
        hb_face_destroy(hbFace);
    }
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    hb_codepoint_t glyphOf(char32_t ch, hb_script_t script, hb_direction_t direction) {
        hb_buffer_reset(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(&ch), 1, 0, 1);
        hb_buffer_set_direction(buffer, direction);
        hb_buffer_set_script(buffer, script);
        hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
        const bool vertical = HB_DIRECTION_IS_VERTICAL(direction);
        hb_shape(hbFont, buffer, vertical ? features.data() : nullptr,
                 vertical ? unsigned(features.size()) : 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        // A character that a font composes of several glyphs has no single vertical form.
        return count == 1 ? info[0].codepoint : 0;
    }

    // The vertical form of ch, or 0 when the face draws ch the same in both directions.
    quint32 verticalForm(char32_t ch) {
        if (!designed) return 0;
        // The text is Japanese: a font may keep its vertical forms under the kana or
        // under the Han script, and punctuation belongs to neither by itself.
        for (const hb_script_t script : {HB_SCRIPT_HIRAGANA, HB_SCRIPT_HAN}) {
            const hb_codepoint_t upright = glyphOf(ch, script, HB_DIRECTION_LTR);
            if (upright == 0) return 0;
            const hb_codepoint_t turned = glyphOf(ch, script, HB_DIRECTION_TTB);
            if (turned != 0 && turned != upright) return turned;
        }
        return 0;
    }

    QRawFont face;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    hb_buffer_t* buffer = nullptr;
    std::vector<hb_feature_t> features;
    bool designed = false;  // the font carries vertical forms of its own
};

VerticalForms::VerticalForms(const QFont& font) : font_(font) {}

VerticalForms::~VerticalForms() = default;

std::optional<VerticalGlyph> VerticalForms::of(char32_t ch) {
    const auto it = forms_.constFind(ch);
    if (it != forms_.constEnd()) return *it;
    return *forms_.insert(ch, find(ch));
}

VerticalForms::Shaper& VerticalForms::shaperFor(const QRawFont& face) {
    for (const auto& s : shapers_)
        if (s->face.familyName() == face.familyName() && s->face.styleName() == face.styleName())
            return *s;
    shapers_.push_back(std::make_unique<Shaper>(face));
    return *shapers_.back();
}

std::optional<VerticalGlyph> VerticalForms::find(char32_t ch) {
    if (staysUpright(ch) || ch < 0x20) return std::nullopt;
    // The face Qt itself draws the character with: the font's own, or the one it falls
    // back to for a character the font lacks.
    QTextLayout layout(QString::fromUcs4(&ch, 1), font_);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1) return std::nullopt;
    const QRawFont face = runs[0].rawFont();
    if (!face.isValid()) return std::nullopt;
    const quint32 glyph = shaperFor(face).verticalForm(ch);
    if (glyph == 0) return std::nullopt;
    VerticalGlyph form;
    form.font = face;
    form.glyph = glyph;
    const QList<QPointF> advances = face.advancesForGlyphIndexes(QList<quint32>{glyph});
    form.advance = advances.isEmpty() ? 0 : advances[0].x();
    return form;
}

}  // namespace columbra
