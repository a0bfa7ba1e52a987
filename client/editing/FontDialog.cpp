#include <QFont>
#include <QPlainTextEdit>

#include "EditorServices.h"
#include "FontChoice.h"
#include "services.h"

namespace editing {

void ShowFontDialog(QPlainTextEdit* body) {
    if (!body) return;
    QFont font = body->font();
    font.setPointSize(
        clampFontPoints(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75));
    if (!platform::services().fontDialog(body->window(), font, kSmallestFontPoints,
                                         kLargestFontPoints))
        return;  // a cancel keeps the last choice and the body as they are

    FontChoice choice;
    choice.name = font.family();
    choice.size =
        clampFontPoints(font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75);
    // Any weight but the normal one counts as bold, thin and light included.
    choice.bold = font.weight() != QFont::Normal;
    choice.italic = font.italic();
    choice.strikeout = font.strikeOut();
    choice.underline = font.underline();
    lastFontChoice() = choice;

    // The body keeps its face: only the size and the effects are taken.
    QFont applied = body->font();
    applied.setPointSize(choice.size);
    applied.setBold(choice.bold);
    applied.setItalic(choice.italic);
    applied.setStrikeOut(choice.strikeout);
    applied.setUnderline(choice.underline);
    body->setFont(applied);
}

}  // namespace editing
