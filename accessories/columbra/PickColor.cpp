/*
 * Gets a colour from the installed replacement if there is one, else from a modal Qt dialog, and
 * turns the answer into a stored number.
 */
#include "PickColor.h"

#include <QColorDialog>

#include "ViewerSettings.h"
#include "forms/OnScreen.h"

namespace columbra {

namespace {

// Empty until setColourPicker fills it, and an empty function tests false, which makes the real
// dialog the default.
ColourPicker& replacement() {
    static ColourPicker p;
    return p;
}

std::optional<QColor> realDialog(QWidget* owner) {
    // All custom colours white and nothing preselected, every time.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::white));
    QColorDialog dialog(QColor(Qt::white), owner);
    forms::keepOnScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

}  // namespace

void setColourPicker(ColourPicker picker) { replacement() = std::move(picker); }

qint64 PickColor(QWidget* owner) {
    const std::optional<QColor> c = replacement() ? replacement()(owner) : realDialog(owner);
    return c ? storedFromColour(*c) : -1;
}

}  // namespace columbra
