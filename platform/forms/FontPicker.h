#pragma once
// The font dialog of the programs: face, style, a size from a fixed range, strikeout,
// underline and a text colour, all in Japanese. Qt's own font dialog cannot limit the
// sizes it offers, and a size it offers that the caller then cuts to its range would
// give the user another size than the one chosen.

#include <QColor>
#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

namespace forms {

class FontPicker : public QDialog {
    Q_OBJECT
  public:
    // Starts from `font` (its size brought into the range) and `color`.
    FontPicker(const QFont& font, const QColor& color, int minPoints, int maxPoints,
               QWidget* parent = nullptr);

    // The choice as it stands.
    QFont chosenFont() const;
    QColor chosenColor() const;

    QFontComboBox* faceBox;
    QComboBox* styleBox;
    QComboBox* sizeBox;
    QCheckBox* strikeoutBox;
    QCheckBox* underlineBox;
    QComboBox* colorBox;
    QLabel* sample;

  private:
    void showSample();
};

}  // namespace forms
