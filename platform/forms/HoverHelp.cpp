#include "HoverHelp.h"

#include <QPlainTextEdit>

#include "Placement.h"

namespace forms {

QPlainTextEdit* newHoverHelpBox(QWidget* parent, const QString& name, const HoverHelpPlace& place) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAttribute(Qt::WA_NoMousePropagation);
    box->viewport()->setAttribute(Qt::WA_NoMousePropagation);
    placeTwips(box, place.left, place.top, place.width, place.height);
    return box;
}

namespace {
// Set while the box stands out of sight.
constexpr char kOutOfSight[] = "hoverHelpOutOfSight";
}  // namespace

void placeHoverHelp(QPlainTextEdit* box, const HoverHelpPlace& place, bool on) {
    placeTwips(box, place.left, on ? place.top : place.offTop, place.width, place.height);
    box->setProperty(kOutOfSight, !on);
    // Out of sight it is hidden as well: a screen reader would read a shown box out.
    if (!on) box->hide();
}

void showHoverHelp(QPlainTextEdit* box, const QString& text) {
    if (box->toPlainText() != text) box->setPlainText(text);
    if (!box->property(kOutOfSight).toBool()) box->show();
}

QWidget* hoverTarget(QWidget* area, const QPoint& at) {
    QWidget* under = area->childAt(at);
    return under ? under : area;
}

}  // namespace forms
