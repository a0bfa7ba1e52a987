#pragma once
// The client's own look for its lists and for the main window's left toolbar, drawn by
// small proxy styles set on the widgets concerned (never on the application):
//
//   column headers   cells filled RGB(58,119,165), captions in white, 5 px from the
//                    cell's left edge and vertically centred, a raised 1-px edge (white
//                    top and left, dark grey bottom and right); a cell held down by the
//                    mouse keeps its fill with a flat grey edge
//   rows             by displayed position, the first row 0: even rows RGB(255,255,192),
//                    odd rows RGB(201,218,247) across the whole row; the empty space
//                    below the last row is not striped
//   selected rows    the view palette's Highlight with HighlightedText, the same whether
//                    or not the list's window is active, so that a selected row never
//                    passes for a stripe
//   toolbar buttons  face by position, see applyToolbarLook()
//
// The styles draw only what a visible row, cell or button needs: nothing reads the
// model, so a list of any length costs per painted row. Rules of a style sheet that give
// the same elements their own background win over this look.

class QAbstractItemView;
class QHeaderView;
class QToolBar;

namespace look {

// Blue header cells with white captions. Stays with this header: a header set on the
// view later has the standard look until this is called for it.
void applyHeaderLook(QHeaderView* header);

// Striped rows. Turns on the view's alternating row colours, which the stripes are
// drawn from: turning them off again leaves every row light yellow.
void applyStripedRows(QAbstractItemView* view);

// Both, for a list in report style: the column header of a tree or table view (a
// table's row header keeps the standard look) and the rows.
void applyListLook(QAbstractItemView* view);

// Cells drawn from a cache of their elided text, laid out once per text and column
// width, so that a repaint draws glyphs without shaping them again: for long lists that
// are scrolled through. A cell is drawn as the view's own delegate draws a plain text
// cell (selection, focus frame, the text elided on the right, vertically centred); the
// cache is checked against the cell's text on every paint and holds a bounded number of
// cells.
void applyCachedCellText(QAbstractItemView* view);

// The coloured buttons of the main window's left toolbar. A button's colours follow its
// number, counted from 1 over all the bar's actions in order (separators included), as
// the buttons of a toolbar are numbered when it is designed; the number is taken when
// the button is painted, so inserting an action recolours the ones after it:
//
//   odd number    face RGB(58,115,165), text white
//   even number   face RGB(255,255,192), text black
//   held down     face RGB(255,0,0), text white
//   under mouse   text blue RGB(0,0,255), over any of the above
//
// A hot button is framed raised, a held-down or checked one sunken; sizes and icons are
// left as the bar has them. Call it once the buttons are added: buttons added later keep
// the standard look. Buttons with a menu keep the standard look.
void applyToolbarLook(QToolBar* bar);

}  // namespace look
