#include "Msg2Form.h"

#include <QLineEdit>

#include "forms/Placement.h"
#include "wait/DelayMs.h"

namespace {

// Client area as designed, in twips; Text1 fills it.
constexpr int kClientWidthTwips = 4575;
constexpr int kClientHeightTwips = 285;

forms::FormSlot<Msg2Form>& slot() {
    static forms::FormSlot<Msg2Form> s;
    return s;
}

}  // namespace

namespace forms {
Msg2Form* msg2Form() { return slot().get(); }
bool msg2FormExists() { return slot().exists(); }
}  // namespace forms

Msg2Form::Msg2Form() {
    setObjectName(QStringLiteral("Msg2Form"));
    setWindowTitle(QStringLiteral("お知らせボード"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A notice must not take the keyboard from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    forms::fixClientSizeTwips(this, kClientWidthTwips, kClientHeightTwips);

    Text1 = new QLineEdit(QStringLiteral("新着メールはありませんでした。"), this);
    forms::placeTwips(Text1, 0, 0, 4575, 270);
    // The box is the whole notice.
    Text1->setAccessibleName(QStringLiteral("お知らせボード"));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setReadOnly(true);
    QPalette blue = Text1->palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 255));
    Text1->setPalette(blue);
}

void Msg2Form::load() {
    forms::centreOnScreen(this);
    show();
}

void showNotice(const QString& text, int holdMs) {
    forms::msg2Form()->Text1->setText(text);
    forms::msg2Form()->show();
    DelayMs(holdMs);
    // The user may have closed the board, or a notice given during the hold taken it.
    if (forms::msg2FormExists()) forms::msg2Form()->unloadForm();
}
