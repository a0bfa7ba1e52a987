/*
 * Builds a modifiable copy of a font and colour out of list rows and check boxes, and turns the
 * rows back into a QFont and a QColor on request. The controls are the only state: the constructor
 * sets them from its arguments, and the two getters read them afresh at each call. A change in one
 * of them runs showSample, which asks the same getters, so the sample shows what a caller would be
 * given. Closing by the cancel button resets nothing, so the caller has to look at the dialog's
 * result before taking the choice.
 */
#include "forms/FontPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace forms {

namespace {

// Row numbers of styleBox: the order must match the texts added there, because the constructor and
// chosenFont pass between row and style by number alone.
enum Style { Regular, Italic, Bold, BoldItalic };

// The sixteen basic colours that a font's text colour is chosen from.
struct NamedColor {
    const char16_t* name;
    QRgb rgb;
};
// The values carry no alpha; QColor made from a QRgb ignores it and is opaque. The first row also
// stands in for a colour that is not listed.
constexpr NamedColor kColors[] = {
    {u"黒", 0x000000},   {u"栗色", 0x800000}, {u"緑", 0x008000},   {u"オリーブ", 0x808000},
    {u"紺", 0x000080},   {u"紫", 0x800080},   {u"青緑", 0x008080}, {u"灰色", 0x808080},
    {u"銀色", 0xC0C0C0}, {u"赤", 0xFF0000},   {u"黄緑", 0x00FF00}, {u"黄", 0xFFFF00},
    {u"青", 0x0000FF},   {u"赤紫", 0xFF00FF}, {u"水色", 0x00FFFF}, {u"白", 0xFFFFFF},
};

QIcon swatch(QRgb rgb) {
    QPixmap p(16, 12);
    p.fill(QColor(rgb));
    return QIcon(p);
}

// A label's text given to the box beside it, so that a screen reader names the box.
QLabel* captionFor(const QString& caption, QWidget* box) {
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    // The colon and the key mark's ampersand go, the letter stays: "色(&C)：" gives the name "色(C)".
    box->setAccessibleName(QString(caption).remove(u'&').remove(u'：'));
    return label;
}

}  // namespace

FontPicker::FontPicker(const QFont& font, const QColor& color, int minPoints, int maxPoints,
                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(u"フォント"_s);

    faceBox = new QFontComboBox(this);
    faceBox->setCurrentFont(font);
    faceBox->setEditable(false);

    styleBox = new QComboBox(this);
    styleBox->addItems({u"標準"_s, u"斜体"_s, u"太字"_s, u"太字 斜体"_s});
    // Any weight but the normal one counts as bold.
    const bool bold = font.weight() != QFont::Normal;
    styleBox->setCurrentIndex(bold ? (font.italic() ? BoldItalic : Bold)
                                   : (font.italic() ? Italic : Regular));

    sizeBox = new QComboBox(this);
    for (int points = minPoints; points <= maxPoints; ++points)
        sizeBox->addItem(QString::number(points), points);
    // A font sized in pixels reports a point size of -1; its pixels are then converted, 16 pixels
    // to 12 points.
    const double shown = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    // Clamping ensures that findData meets a row, provided minPoints is not above maxPoints. With
    // a range of 8 to 72, 10.5 points selects 11 and 80 selects 72.
    const int start = std::clamp(qRound(shown), minPoints, maxPoints);
    sizeBox->setCurrentIndex(sizeBox->findData(start));

    strikeoutBox = new QCheckBox(u"取り消し線(&K)"_s, this);
    strikeoutBox->setChecked(font.strikeOut());
    underlineBox = new QCheckBox(u"下線(&U)"_s, this);
    underlineBox->setChecked(font.underline());

    colorBox = new QComboBox(this);
    for (const NamedColor& c : kColors)
        colorBox->addItem(swatch(c.rgb), QString::fromUtf16(c.name), QColor(c.rgb));
    // Going through rgb() drops transparency and any other colour model, so that the comparison
    // with the opaque row data depends on red, green and blue alone.
    const int at = colorBox->findData(QColor(color.rgb()));
    colorBox->setCurrentIndex(at >= 0 ? at : 0);

    sample = new QLabel(u"Aaあぁアァ亜宇"_s, this);
    sample->setTextFormat(Qt::PlainText);
    sample->setAlignment(Qt::AlignCenter);
    sample->setMinimumSize(240, 60);
    sample->setFrameShape(QFrame::StyledPanel);
    sample->setAccessibleName(u"サンプル"_s);

    auto* form = new QFormLayout;
    form->addRow(captionFor(u"フォント名(&F)："_s, faceBox), faceBox);
    form->addRow(captionFor(u"スタイル(&Y)："_s, styleBox), styleBox);
    form->addRow(captionFor(u"サイズ(&S)："_s, sizeBox), sizeBox);

    auto* effects = new QGroupBox(u"文字飾り"_s, this);
    auto* effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(strikeoutBox);
    effectsLayout->addWidget(underlineBox);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(captionFor(u"色(&C)："_s, colorBox));
    colorRow->addWidget(colorBox, 1);
    effectsLayout->addLayout(colorRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"キャンセル"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(effects);
    layout->addWidget(new QLabel(u"サンプル"_s, this));
    layout->addWidget(sample);
    layout->addWidget(buttons);

    // Connected only once the controls are filled and the sample exists, since showSample reads
    // them all; the direct call below then draws the starting choice.
    connect(faceBox, &QFontComboBox::currentFontChanged, this, &FontPicker::showSample);
    for (QComboBox* box : {styleBox, sizeBox, colorBox})
        connect(box, &QComboBox::currentIndexChanged, this, &FontPicker::showSample);
    for (QCheckBox* box : {strikeoutBox, underlineBox})
        connect(box, &QCheckBox::toggled, this, &FontPicker::showSample);
    showSample();
}

QFont FontPicker::chosenFont() const {
    QFont f = faceBox->currentFont();
    const int style = styleBox->currentIndex();
    f.setBold(style == Bold || style == BoldItalic);
    f.setItalic(style == Italic || style == BoldItalic);
    // Setting points replaces a pixel size, so the result is sized in points even when the
    // starting font was not.
    f.setPointSize(sizeBox->currentData().toInt());
    f.setStrikeOut(strikeoutBox->isChecked());
    f.setUnderline(underlineBox->isChecked());
    return f;
}

QColor FontPicker::chosenColor() const { return colorBox->currentData().value<QColor>(); }

void FontPicker::showSample() {
    sample->setFont(chosenFont());
    QPalette p = sample->palette();
    p.setColor(QPalette::WindowText, chosenColor());
    sample->setPalette(p);
}

}  // namespace forms
