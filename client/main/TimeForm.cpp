#include "TimeForm.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "ClockHands.h"
#include "forms/Placement.h"
#include "forms/TitleRoom.h"
#include "paths/ProgramFolder.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidthTwips = 2355;
constexpr int kClientHeightTwips = 2400;
// The picture box is a little wider than the window: its right edge is cut off.
constexpr int kFaceTwips = 2400;

forms::FormSlot<TimeForm>& slot() {
    static forms::FormSlot<TimeForm> s;
    return s;
}

}  // namespace

namespace forms {
TimeForm* timeForm() { return slot().get(); }
bool timeFormExists() { return slot().exists(); }
}  // namespace forms

QPixmap plainClockFace(int size) {
    QPixmap face(size, size);
    face.fill(Qt::black);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(clockhands::kCentre);
    const double radius = size / 2.0 - 4;
    p.setPen(QPen(QColor(40, 60, 110), 3));
    p.setBrush(QColor(250, 246, 232));
    p.drawEllipse(centre, radius, radius);
    // A mark for every hour, the quarters longer; the hands reach just inside them.
    for (int hour = 0; hour < 12; ++hour) {
        const bool quarter = hour % 3 == 0;
        p.save();
        p.translate(centre);
        p.rotate(hour * 30.0);
        p.setPen(QPen(QColor(40, 60, 110), quarter ? 3 : 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -(radius - 3)), QPointF(0, -(radius - (quarter ? 11 : 7))));
        p.restore();
    }
    return face;
}

ClockFace::ClockFace(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ClockFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!dial_.isNull()) p.drawPixmap(0, 0, dial_);
    // Drawn as the window system draws lines: no smoothing, so that a hand's end is
    // the pixel its arithmetic names.
    const int widths[] = {3, 2, 1};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(Qt::black, widths[i], Qt::SolidLine, Qt::RoundCap));
        p.drawLine(clockhands::kCentre, ends_[std::size_t(i)]);
    }
}

TimeForm::TimeForm() {
    setObjectName(QStringLiteral("TimeForm"));
    setWindowTitle(QStringLiteral("アナログ時計"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    forms::paintBackground(this, Qt::black);

    picMain = new ClockFace(this);
    picMain->setObjectName(QStringLiteral("picMain"));
    // The design's window is narrower than its caption: the title bar would show
    // "アナ… 計". It is widened to hold the caption, until a manager's frame tells the
    // bar's real height, by a guess.
    layOut(forms::widthForCaption(this));

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TimeForm::Timer1_Timer);
    Timer1->start();
}

void TimeForm::layOut(int leastWidthPx) {
    const int widthPx = std::max(forms::twipsToPx(kClientWidthTwips), leastWidthPx);
    setFixedSize(widthPx, forms::twipsToPx(kClientHeightTwips));
    // At the design's width the box's right edge is cut off; in a wider window the dial
    // stands whole in the middle, on black.
    const int face = forms::twipsToPx(kFaceTwips);
    picMain->setGeometry(std::max(0, (widthPx - face) / 2), 0, face, face);
}

bool TimeForm::event(QEvent* event) {
    const bool handled = forms::Form::event(event);
    // A frame that a manager adds or changes moves the window's inside.
    if (event->type() == QEvent::Move || event->type() == QEvent::Show) {
        const int need = forms::framedWidthForCaption(this);
        if (need > width()) layOut(need);
    }
    return handled;
}

void TimeForm::load() {
    forms::centreOnScreen(this);
    show();
    const int size = forms::twipsToPx(kFaceTwips);
    QPixmap dial(paths::dataPath(QStringLiteral("DATA\\Cdata\\back.bmp")));
    picMain->setDial(dial.isNull() ? plainClockFace(size) : dial);
    Timer1_Timer();
}

void TimeForm::Timer1_Timer() {
    // Ten ticks a second, and the hands move once: a tick that moves none draws nothing.
    const QTime now = platform::services().now().time();
    // A screen reader cannot see the hands: the dial's name is the time they show.
    const QString spoken = now.toString(u"H時m分s秒"_s);
    if (picMain->accessibleName() != spoken) picMain->setAccessibleName(spoken);
    const std::array<QPoint, 3> ends = clockhands::handEnds(now);
    if (ends == picMain->hands()) return;
    picMain->setHands(ends);
    picMain->repaint();
}
