#include "Msg2Form.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <algorithm>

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

void Msg2Form::fitText() {
    // The design's width holds the usual one-line notices; a longer one widens the
    // board (up to the screen's width) so that it is seen whole, never cut.
    const int designed = forms::twipsToPx(kClientWidthTwips);
    const QFontMetrics metrics(Text1->font());
    const int margin = 2 * Text1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 16;
    int width = std::max(designed, metrics.horizontalAdvance(Text1->text()) + margin);
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        width = std::min(width, std::max(designed, screen->availableGeometry().width() - 16));
    if (width == this->width()) return;
    setFixedWidth(width);
    Text1->resize(width, Text1->height());
    forms::centreOnScreen(this);
}

int noticeHoldMs(const QString& text, int holdMs) {
    // Long enough to read: a notice longer than the usual line stays a little longer
    // for each character past it.
    constexpr int kUsualLength = 20;
    constexpr int kPerCharacterMs = 120;
    return holdMs + std::max(0, int(text.size()) - kUsualLength) * kPerCharacterMs;
}

void showNotice(const QString& text, int holdMs) {
    forms::msg2Form()->Text1->setText(text);
    forms::msg2Form()->fitText();
    forms::msg2Form()->show();
    DelayMs(noticeHoldMs(text, holdMs));
    // The user may have closed the board, or a notice given during the hold taken it.
    if (forms::msg2FormExists()) forms::msg2Form()->unloadForm();
}
