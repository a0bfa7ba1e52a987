#include "Msg2Form.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "forms/OnScreen.h"
#include "forms/Placement.h"
#include "wait/DelayMs.h"

namespace {

// Client area as designed, in twips; Text1 fills it.
constexpr int kClientWidthTwips = 4575;
constexpr int kClientHeightTwips = 285;
// Pixels kept between the board and a dialog it moves off.
constexpr int kGap = 4;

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

    // The board stands on top of everything, message boxes included: a box that opens
    // while it shows, or that was open when it came, would have its OK button covered.
    // The board looks for dialogs while it shows: a window manager frames and places a
    // box after it shows, and adds the board's own frame late, without an event here.
    look_ = new QTimer(this);
    look_->setInterval(100);
    connect(look_, &QTimer::timeout, this, &Msg2Form::keepClearOfDialogs);
}

void Msg2Form::load() {
    forms::centreOnScreen(this);
    show();
    keepClearOfDialogs();
}

void Msg2Form::showEvent(QShowEvent* event) {
    forms::Form::showEvent(event);
    look_->start();
}

void Msg2Form::hideEvent(QHideEvent* event) {
    look_->stop();
    forms::Form::hideEvent(event);
}

void Msg2Form::keepClearOfDialogs() {
    if (!isVisible()) return;
    QList<QRect> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && qobject_cast<QDialog*>(w)) dialogs << forms::frameOf(w);
    if (dialogs.isEmpty()) return;
    const QRect area = screen()->availableGeometry();
    const QRect frame = forms::frameOf(this);
    const auto clear = [&](const QRect& place) {
        if (!area.contains(place)) return false;
        for (const QRect& d : dialogs)
            if (place.intersects(d)) return false;
        return true;
    };
    if (clear(frame)) return;
    // Just above a dialog, just below it, then the top or the foot of the screen; the
    // top of the screen when nothing is clear (a dialog keeps its buttons at its foot).
    const int left = area.center().x() - frame.width() / 2;
    QList<QPoint> places;
    for (const QRect& d : dialogs) {
        const int x = std::clamp(d.center().x() - frame.width() / 2, area.left(),
                                 std::max(area.left(), area.right() + 1 - frame.width()));
        places << QPoint(x, d.top() - kGap - frame.height()) << QPoint(x, d.bottom() + 1 + kGap);
    }
    places << QPoint(left, area.top()) << QPoint(left, area.bottom() + 1 - frame.height());
    QPoint chosen(left, area.top());
    for (const QPoint& p : places) {
        if (clear(QRect(p, frame.size()))) {
            chosen = p;
            break;
        }
    }
    forms::moveFrameTo(this, chosen);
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
