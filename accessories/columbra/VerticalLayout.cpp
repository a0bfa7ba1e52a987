#include "VerticalLayout.h"

#include <climits>
#include <cmath>

namespace columbra {

QStringView turnedSymbols() { return u"，。（）『』《》「」ー【】：-、"; }

int symbolCell(char32_t c) {
    const QStringView symbols = turnedSymbols();
    for (qsizetype i = 0; i < symbols.size(); ++i)
        if (symbols[i].unicode() == c) return int(i) + 1;
    return 0;
}

int roundHalfEven(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    // The default floating-point rounding mode rounds halves to even.
    return int(std::nearbyint(v));
}

int uprightOffset(double advance) {
    // Integer division drops the remainder towards zero, so a glyph wider than the
    // cell starts a little left of it.
    return roundHalfEven(kCell - advance) / 2;
}

int scrolled(int start, int step) {
    const long long moved = static_cast<long long>(start) + step;
    if (moved > INT_MAX) return INT_MAX;
    if (moved < INT_MIN) return INT_MIN;
    return int(moved);
}

namespace {

// One character from i on, a surrogate pair as one; a lone surrogate reads as U+FFFD.
char32_t nextCharacter(QStringView text, qsizetype& i) {
    const QChar c = text[i++];
    if (!c.isSurrogate()) return c.unicode();
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return U'\xFFFD';
}

}  // namespace

std::vector<Placement> layOut(QStringView text, int start, int height, const Advance& advance,
                              std::optional<QRect> within) {
    std::vector<Placement> out;
    // Wide enough that a far scroll position cannot overflow the column arithmetic.
    long long x = start;
    long long y = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype index = i;
        const char32_t ch = nextCharacter(text, i);
        if (y > height || ch == U'\r') {
            y = 0;
            x -= kCell;
        }
        if (ch == U'\r') continue;
        const long long top = y + kTopMargin;
        y += kCell;
        if (x < INT_MIN || x > INT_MAX - kCell || top > INT_MAX - kCell) continue;
        const QRect cell(int(x), int(top), kCell, kCell);
        if (within) {
            // Columns only move left: once they have passed the area, none comes back.
            if (x + kCell <= within->left()) break;
            if (!cell.intersects(*within)) continue;
        }
        Placement p;
        p.index = index;
        p.ch = ch;
        p.cell = cell;
        p.symbol = symbolCell(ch);
        p.drawn = p.symbol > 0 || !(ch < 0x20 || ch == 0x7F);
        if (p.drawn && p.symbol == 0)
            p.textAt = QPoint(cell.left() + uprightOffset(advance(ch)), cell.top());
        else
            p.textAt = cell.topLeft();
        out.push_back(p);
    }
    return out;
}

}  // namespace columbra
