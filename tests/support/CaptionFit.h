#pragma once
// Whether the captions of a window show whole with the fonts the program ships: every
// shown label, check box and button text fits its control, and every count box holds
// a five-digit count. Each fault names the control and what it needs.

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

namespace testing_support {

inline QString nameOf(const QWidget* w, const QString& text) {
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                      : w->objectName()) +
           QStringLiteral(" \"") + text + u'"';
}

// Captions of the shown controls under window that do not show whole.
inline QStringList clippedCaptions(const QWidget* window) {
    QStringList faults;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || !l->pixmap().isNull()) continue;
        const QRect room = l->contentsRect();
        const QFontMetrics fm(l->font());
        // A line of text needs its ink; lines that wrap need their whole line spacing.
        QSize need(fm.horizontalAdvance(l->text()), fm.tightBoundingRect(l->text()).height());
        if (l->wordWrap() || l->text().contains(u'\n')) {
            const QRect block = fm.boundingRect(QRect(0, 0, room.width(), 100000),
                                                l->wordWrap() ? Qt::TextWordWrap : 0, l->text());
            need = block.size();
        }
        if (need.width() > room.width() || need.height() > room.height())
            faults << nameOf(l, l->text()) + QStringLiteral(" needs %1x%2, has %3x%4")
                                                 .arg(need.width())
                                                 .arg(need.height())
                                                 .arg(room.width())
                                                 .arg(room.height());
    }
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
        QSize need;
        if (qobject_cast<const QCheckBox*>(b)) {
            need = b->sizeHint();
        } else if (qobject_cast<const QPushButton*>(b)) {
            // The text inside the button's frame; neither the style's padding nor its
            // least button width.
            need = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->text()) +
                   QSize(2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth), 0);
        } else {
            continue;
        }
        if (need.width() > b->width())
            faults
                << nameOf(b, b->text()) +
                       QStringLiteral(" needs width %1, has %2").arg(need.width()).arg(b->width());
    }
    return faults;
}

// Captions under window whose text another shown control, stacked above it, covers in
// part: a strip drawn over the top of a label, a box over a caption's last character.
inline QStringList coveredCaptions(const QWidget* window) {
    // The child of `above` on the way down to w (w itself when it is one).
    const auto branch = [](const QWidget* w, const QWidget* above) {
        while (w && w->parentWidget() != above) w = w->parentWidget();
        return static_cast<QObject*>(const_cast<QWidget*>(w));
    };
    // Whether a control paints its whole rectangle: plain containers and captions
    // without a background of their own let what lies beneath show through.
    const auto opaque = [](const QWidget* w) {
        if (w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent)) return true;
        const QByteArray cls = w->metaObject()->className();
        return cls != "QWidget" && cls != "QFrame" && cls != "QLabel" &&
               !qobject_cast<const QGroupBox*>(w);
    };
    QStringList faults;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->text().isEmpty() || !l->pixmap().isNull()) continue;
        const QFontMetrics fm(l->font());
        const QRect inkInLabel =
            QStyle::alignedRect(
                l->layoutDirection(), l->alignment(),
                fm.boundingRect(l->contentsRect(),
                                int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0),
                                l->text())
                    .size(),
                l->contentsRect())
                .intersected(l->rect());
        const QRect ink(l->mapTo(window, inkInLabel.topLeft()), inkInLabel.size());
        for (const QWidget* w : all) {
            if (w == l || !w->isVisibleTo(window) || w->isAncestorOf(l) || l->isAncestorOf(w) ||
                !opaque(w))
                continue;
            const QRect area(w->mapTo(window, QPoint(0, 0)), w->size());
            if (!area.intersects(ink)) continue;
            // Above the caption when its branch comes later among the children of the
            // control that holds both: later children are drawn over earlier ones.
            const QWidget* common = l->parentWidget();
            while (common && !common->isAncestorOf(w)) common = common->parentWidget();
            if (!common) continue;
            const QObjectList& order = common->children();
            if (order.indexOf(branch(w, common)) > order.indexOf(branch(l, common)))
                faults << nameOf(l, l->text()) + QStringLiteral(" covered by ") +
                              nameOf(w, QString());
        }
    }
    return faults;
}

// Read-only number boxes under window that cannot show a count of five digits.
inline QStringList narrowCountBoxes(const QWidget* window) {
    QStringList faults;
    for (const QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(window) || !e->isReadOnly()) continue;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth =
            e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QRect text = e->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                               .marginsRemoved(e->textMargins());
        // QLineEdit keeps two pixels free on either side of its text.
        const int room = text.width() - 4;
        const int need = QFontMetrics(e->font()).horizontalAdvance(QStringLiteral("32766"));
        if (need > room)
            faults << nameOf(e, e->text()) +
                          QStringLiteral(" needs %1 for 32766, has %2").arg(need).arg(room);
    }
    return faults;
}

}  // namespace testing_support
