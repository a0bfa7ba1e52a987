#pragma once
// The colour dialog, owned by a window: the chosen colour as a stored colour number,
// or -1 when the user cancels.

#include <QColor>
#include <functional>
#include <optional>

class QWidget;

namespace columbra {

qint64 PickColor(QWidget* owner);

// Tests answer the dialog themselves: the replacement gets the owner and gives the
// chosen colour, or nothing for a cancel. nullptr restores the real dialog.
using ColourPicker = std::function<std::optional<QColor>(QWidget* owner)>;
void setColourPicker(ColourPicker picker);

}  // namespace columbra
