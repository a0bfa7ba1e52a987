/*
 * Draws the characters that layOut() places inside the area to repaint, trying three ways for each
 * in turn: the font's vertical form, a cell copied from the strip, plain upright text. Both ways
 * that use the font share one baseline inside the cell, so their characters line up.
 */
#include "VerticalPainter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include "GlyphStrip.h"
#include "VerticalForms.h"
#include "VerticalLayout.h"

namespace columbra {

namespace {

QString single(char32_t ch) { return QString::fromUcs4(&ch, 1); }

void drawGlyph(QPainter& painter, const VerticalGlyph& form, QPointF at) {
    QGlyphRun run;
    run.setRawFont(form.font);
    run.setGlyphIndexes({form.glyph});
    run.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(at, run);
}

}  // namespace

void paintVertical(QPainter& painter, QStringView text, const VerticalPage& page,
                   const QRect& area) {
    const QFontMetricsF metrics(page.font);
    const int baseline = baselineInCell(page.font);
    // Advances are measured in page.font, the font the painter is given below; another one would
    // yield offsets that do not fit the printed characters.
    const std::vector<Placement> placed = layOut(
        text, page.start, page.height,
        [&](char32_t ch) { return metrics.horizontalAdvance(single(ch)); }, area);
    painter.save();
    painter.setFont(page.font);
    painter.setPen(page.text);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (const Placement& p : placed) {
        // A vertical form wins even where p.symbol is set. Symbol 3 is copied from x = 66 (22 * 3)
        // of the strip.
        if (!p.drawn) continue;
        // Placed as an upright character is: the font drew the form in the same em box.
        if (const std::optional<VerticalGlyph> form =
                page.forms ? page.forms->of(p.ch) : std::nullopt)
            drawGlyph(
                painter, *form,
                QPointF(p.cell.left() + uprightOffset(form->advance), p.cell.top() + baseline));
        else if (p.symbol > 0)
            painter.drawImage(p.cell.topLeft(), page.strip,
                              QRect(kCell * p.symbol, 0, kCell, kCell));
        else
            painter.drawText(QPointF(p.textAt.x(), p.textAt.y() + baseline), single(p.ch));
    }
    painter.restore();
}

}  // namespace columbra
