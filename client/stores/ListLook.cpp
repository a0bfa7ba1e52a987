#include "ListLook.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStaticText>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <memory>

namespace look {
namespace {

const QColor kHeaderFill(58, 119, 165);
const QColor kHeaderText(255, 255, 255);
const QColor kEvenRow(255, 255, 192);
const QColor kOddRow(201, 218, 247);
const QColor kOddButtonFace(58, 115, 165);
const QColor kEvenButtonFace(255, 255, 192);
const QColor kPressedButtonFace(255, 0, 0);
const QColor kHotButtonText(0, 0, 255);

// The edges: a light top-left and dark bottom-right make a cell stand out, the
// reverse makes it sink; a flat edge is one grey all round.
const QColor kLightEdge(255, 255, 255);
const QColor kDarkEdge(64, 64, 64);
const QColor kShadowEdge(128, 128, 128);

constexpr int kCaptionInset = 5;

void drawEdge(QPainter* p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    if (r.width() < 2 || r.height() < 2) return;
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    p->fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    p->fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

// Widgets hold their style without owning it, and a list or a toolbar may be destroyed
// at any time, before or after the others: one instance of each style lives as long as
// the program, and every widget given the look shares it.
template <typename Style>
Style* sharedStyle() {
    static Style* const style = new Style;
    return style;
}

class HeaderStyle final : public QProxyStyle {
  public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != CE_Header || !header) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setClipRect(header->rect, Qt::IntersectClip);
        painter->fillRect(header->rect, kHeaderFill);
        // The edge leaves the cell's last column in the fill colour, which keeps a
        // visible seam between neighbouring cells.
        const QRect edge = header->rect.adjusted(0, 0, -1, 0);
        if (header->state & State_Sunken)
            drawEdge(painter, edge, kShadowEdge, kShadowEdge);
        else
            drawEdge(painter, edge, kLightEdge, kDarkEdge);

        QRect caption = edge.adjusted(kCaptionInset, 0, 0, 0);
        if (header->sortIndicator != QStyleOptionHeader::None) {
            QStyleOptionHeader arrow = *header;
            arrow.rect = subElementRect(SE_HeaderArrow, header, widget);
            arrow.palette.setColor(QPalette::WindowText, kHeaderText);
            arrow.palette.setColor(QPalette::ButtonText, kHeaderText);
            proxy()->drawPrimitive(PE_IndicatorHeaderArrow, &arrow, painter, widget);
            if (arrow.rect.left() > caption.left())
                caption.setRight(std::min(caption.right(), arrow.rect.left() - 1));
        }
        Qt::TextElideMode elide = Qt::ElideRight;
        if (const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(header))
            elide = v2->textElideMode;
        const QString text =
            painter->fontMetrics().elidedText(header->text, elide, caption.width());
        painter->setPen(kHeaderText);
        painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

class RowStyle final : public QProxyStyle {
  public:
    // The views draw every row's background through this element, one cell at a time,
    // and mark the rows at odd displayed positions as alternate.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (element != PE_PanelItemViewRow || !item) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool odd = item->features & QStyleOptionViewItem::Alternate;
        painter->fillRect(item->rect, odd ? kOddRow : kEvenRow);
        if (item->state & State_Selected)
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // Only rows that exist are striped.
        if (hint == SH_ItemView_PaintAlternatingRowColorsForEmptyArea) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// The button's number in its toolbar, from 1; 0 for a button that is not an action's
// button on a toolbar. Buttons are numbered 1, 2, 3 … in the order the toolbar was
// designed with, so the first button, number 1, is an odd (blue) one.
int buttonNumber(const QWidget* widget) {
    const auto* button = qobject_cast<const QToolButton*>(widget);
    if (!button || !button->defaultAction()) return 0;
    const auto* bar = qobject_cast<const QToolBar*>(button->parentWidget());
    if (!bar) return 0;
    return static_cast<int>(bar->actions().indexOf(button->defaultAction())) + 1;
}

class ToolbarStyle final : public QProxyStyle {
  public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        const int number = control == CC_ToolButton ? buttonNumber(widget) : 0;
        const bool hasMenu = tool && ((tool->features & QStyleOptionToolButton::HasMenu) ||
                                      (tool->subControls & SC_ToolButtonMenu));
        if (!tool || number == 0 || hasMenu) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const bool enabled = tool->state & State_Enabled;
        const bool pressed = tool->state & State_Sunken;
        const bool hot = enabled && (tool->state & State_MouseOver);
        QColor face = number % 2 == 0 ? kEvenButtonFace : kOddButtonFace;
        QColor text = number % 2 == 0 ? QColor(Qt::black) : QColor(Qt::white);
        if (pressed) {
            face = kPressedButtonFace;
            text = Qt::white;
        }
        if (hot) text = kHotButtonText;

        painter->fillRect(tool->rect, face);
        if (pressed || (tool->state & State_On))
            drawEdge(painter, tool->rect, kShadowEdge, kLightEdge);
        else if (hot)
            drawEdge(painter, tool->rect, kLightEdge, kShadowEdge);

        QStyleOptionToolButton label = *tool;
        // A disabled button keeps the style's greyed caption.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            label.palette.setColor(group, QPalette::ButtonText, text);
            label.palette.setColor(group, QPalette::WindowText, text);
        }
        const int frame = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
        label.rect = tool->rect.adjusted(frame, frame, -frame, -frame);
        proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
    }
};

// Shaping a cell's text (twice: once to elide it, once to draw it) is most of what a
// list's repaint costs; a laid-out text is drawn again at the cost of its glyphs.
class CachedTextDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : nullptr;
        if (!style || !opt.icon.isNull() ||
            (opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString text = opt.text;
        // The cell without its text: the selection and the focus frame, as the style
        // draws them.
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (text.isEmpty()) return;

        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
        const QStaticText& laid = laidOut(index, text, area.width(), opt.font);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active)
                                               ? QPalette::Normal
                                               : QPalette::Inactive;
        painter->save();
        painter->setClipRect(area, Qt::IntersectClip);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected)
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        const int top = area.top() + (area.height() - int(laid.size().height())) / 2;
        painter->drawStaticText(QPoint(area.left(), top), laid);
        painter->restore();
    }

  private:
    struct Cell {
        QString text;
        int width = -1;
        QFont font;
        QStaticText laid;
    };
    // Enough for every cell of a tall list several times over; past it the cache starts
    // afresh rather than grow.
    static constexpr qsizetype kMostCells = 4096;

    const QStaticText& laidOut(const QModelIndex& index, const QString& text, int width,
                               const QFont& font) const {
        const quint64 key = (quint64(quint32(index.row())) << 32) | quint32(index.column());
        QHash<quint64, Cell>& cells = *cells_;
        auto kept = cells.find(key);
        if (kept != cells.end() && kept->width == width && kept->text == text && kept->font == font)
            return kept->laid;
        if (kept == cells.end() && cells.size() >= kMostCells) cells.clear();
        Cell& cell = cells[key];
        cell.text = text;
        cell.width = width;
        cell.font = font;
        const QFontMetrics metrics(font);
        cell.laid = QStaticText(metrics.elidedText(text, Qt::ElideRight, width));
        cell.laid.setTextFormat(Qt::PlainText);
        cell.laid.setPerformanceHint(QStaticText::AggressiveCaching);
        cell.laid.prepare(QTransform(), font);
        return cell.laid;
    }

    // Filled by paint(), which Qt declares const.
    std::unique_ptr<QHash<quint64, Cell>> cells_ = std::make_unique<QHash<quint64, Cell>>();
};

}  // namespace

void applyCachedCellText(QAbstractItemView* view) {
    if (!view) return;
    view->setItemDelegate(new CachedTextDelegate(view));
}

void applyHeaderLook(QHeaderView* header) {
    if (!header) return;
    header->setStyle(sharedStyle<HeaderStyle>());
    header->update();
}

void applyStripedRows(QAbstractItemView* view) {
    if (!view) return;
    view->setAlternatingRowColors(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::AlternateBase, kOddRow);
    // A selection looks the same when the list's window is not the active one.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
    view->setStyle(sharedStyle<RowStyle>());
    view->viewport()->update();
}

void applyListLook(QAbstractItemView* view) {
    if (!view) return;
    if (auto* tree = qobject_cast<QTreeView*>(view))
        applyHeaderLook(tree->header());
    else if (auto* table = qobject_cast<QTableView*>(view))
        applyHeaderLook(table->horizontalHeader());
    applyStripedRows(view);
}

void applyToolbarLook(QToolBar* bar) {
    if (!bar) return;
    for (QAction* action : bar->actions()) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            button->setStyle(sharedStyle<ToolbarStyle>());
            button->update();
        }
    }
}

}  // namespace look
