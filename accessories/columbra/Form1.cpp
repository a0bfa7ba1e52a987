#include "Form1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "GlyphStrip.h"
#include "PickColor.h"
#include "ResizeRule.h"
#include "VerticalForms.h"
#include "VerticalLayout.h"
#include "VerticalPainter.h"
#include "ViewerSettings.h"
#include "forms/Placement.h"
#include "services.h"

namespace columbra {

namespace {

// Client area at start, in twips.
constexpr int kClientWidthTwips = 8325;
constexpr int kClientHeightTwips = 7575;

constexpr int kTextPixels = 16;     // 12 points
constexpr int kCaptionPixels = 12;  // 9 points

forms::FormSlot<Form1>& slot() {
    static forms::FormSlot<Form1> s;
    return s;
}

// A strip with a sunken border; what it holds is placed inside the border.
QFrame* strip(QWidget* parent, int left, int top, int width, int height) {
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    f->setLineWidth(1);
    forms::placeTwips(f, left, top, width, height);
    forms::paintBackground(f, QGuiApplication::palette().color(QPalette::Button));
    return f;
}

void placeInside(QFrame* frame, QWidget* w, int left, int top, int width, int height) {
    const int border = frame->frameWidth();
    const QRect inner = frame->contentsRect();
    w->setGeometry(border + forms::twipsToPx(left), border + forms::twipsToPx(top),
                   forms::twipsToPx(width),
                   std::min(forms::twipsToPx(height), inner.height() - forms::twipsToPx(top)));
}

QPushButton* button(QFrame* strip, const QString& caption, const QColor& fill, int left,
                    int width) {
    auto* b = new QPushButton(caption, strip);
    placeInside(strip, b, left, 0, width, 375);
    forms::setColour(b, QPalette::Button, fill);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

Form1* form1() { return slot().get(); }

Form1::Form1(const QString& folder)
    : folder_(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder),
      reader_(folder_) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("縦書き文字。フォームのストレッチ、最大化が可能です。"));
    setFont(gothicFont(kTextPixels));
    setAttribute(Qt::WA_OpaquePaintEvent);

    Picture3 = strip(this, 120, 6945, 8100, 300);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Label1 = new QLabel(QStringLiteral("文字、背景色の変更は自動保存され、次回より有効。"
                                       "次回より、記号等の表示不具合を自動修正。"),
                        Picture3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(gothicFont(kCaptionPixels));
    forms::setColour(Label1, QPalette::WindowText, QColor(0, 0, 255));
    // The notice needs nearly the whole strip in the gothic font.
    placeInside(Picture3, Label1, 45, 0, 7995, 255);

    Picture2 = strip(this, 120, 7200, 8100, 390);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Command3 = button(Picture2, QStringLiteral("L Quick"), QColor(0, 128, 0), 0, 1200);
    Command2 = button(Picture2, QStringLiteral("←"), QColor(224, 224, 224), 1200, 1950);
    Command1 = button(Picture2, QStringLiteral("→"), QColor(224, 224, 224), 3120, 1950);
    Command4 = button(Picture2, QStringLiteral("R Quick"), QColor(0, 128, 0), 5070, 1200);
    Command5 = button(Picture2, QStringLiteral("文字色"), QColor(192, 192, 192), 6255, 900);
    Command6 = button(Picture2, QStringLiteral("背景色"), QColor(192, 64, 0), 7170, 900);
    Command5->setFont(gothicFont(kCaptionPixels));
    Command6->setFont(gothicFont(kCaptionPixels));
    const std::pair<QPushButton*, const char*> names[] = {
        {Command1, "Command1"}, {Command2, "Command2"}, {Command3, "Command3"},
        {Command4, "Command4"}, {Command5, "Command5"}, {Command6, "Command6"}};
    for (const auto& [b, name] : names) b->setObjectName(QString::fromLatin1(name));

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
}

Form1::~Form1() = default;

void Form1::load() {
    IniPath = iniPathIn(folder_);
    const Colours colours = readColours(IniPath);
    textColour_ = colours.text;
    backgroundColour_ = colours.background;
    Picture1 =
        buildGlyphStrip(font(), colourFromStored(textColour_), colourFromStored(backgroundColour_));
    forms_ = std::make_unique<VerticalForms>(font());
    resize(forms::twipsToPx(kClientWidthTwips), forms::twipsToPx(kClientHeightTwips));
    forms::centreOnScreen(this);
    Form_Resize();
    Timer1->start();
}

void Form1::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), colourFromStored(backgroundColour_));
    // A missing or unreadable file leaves the page empty; the client writes it before
    // every start, so there is nothing for the user to do about it here.
    const std::optional<QString> text = reader_.read();
    if (!text) return;
    VerticalPage page;
    page.start = start_;
    page.height = columnHeightLimit(columnHeight_);
    page.font = font();
    page.text = colourFromStored(textColour_);
    page.strip = Picture1;
    page.forms = forms_.get();
    paintVertical(p, *text, page, event->rect());
}

void Form1::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    arrangeLater();
}

void Form1::changeEvent(QEvent* event) {
    forms::Form::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) arrangeLater();
}

// The load arranges the hidden window, whose frame and caption are not known yet; the
// window manager adds them after the first show, without changing the client size.
void Form1::showEvent(QShowEvent* event) {
    forms::Form::showEvent(event);
    arrangeLater();
}

void Form1::moveEvent(QMoveEvent* event) {
    forms::Form::moveEvent(event);
    if (frameSize() != arrangedFrame_) arrangeLater();
}

void Form1::arrangeLater() {
    // After the size has settled: a size given in twips is known only once the resize
    // that carries it is over, and a drag's many steps need one arrangement.
    if (!arrangePending_) {
        arrangePending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                arrangePending_ = false;
                Form_Resize();
            },
            Qt::QueuedConnection);
    }
}

void Form1::Form_Resize() {
    arrangedFrame_ = frameSize();
    const Arrangement a = arrangeFor(outerHeightTwips(), isMaximized());
    columnHeight_ = a.columnHeight;
    Picture2->move(Picture2->x(), roundHalfEven(a.buttonsTop));
    Picture3->move(Picture3->x(), roundHalfEven(a.noticeTop));
    update();
}

void Form1::Timer1_Timer() {
    // A frame that came without a move of the window (some window managers add it
    // later) is seen here at the latest.
    if (isVisible() && frameSize() != arrangedFrame_) Form_Resize();
    // The client may have handed over another text since the last look.
    update();
}

void Form1::scrollBy(int step) {
    start_ = scrolled(start_, step);
    update();
}

void Form1::Command1_Click() { scrollBy(200); }
void Form1::Command2_Click() { scrollBy(-200); }
void Form1::Command3_Click() { scrollBy(-500); }
void Form1::Command4_Click() { scrollBy(500); }

void Form1::Command5_Click() {
    const qint64 c = PickColor(this);
    if (c != -1) {
        textColour_ = c;
        update();
    }
    // A cancel stores the colour in use again, which also keeps a readable pair.
    reportUnsaved(writeTextColour(IniPath, textColour_));
}

void Form1::Command6_Click() {
    const qint64 c = PickColor(this);
    if (c != -1) {
        backgroundColour_ = c;
        update();
    }
    reportUnsaved(writeBackgroundColour(IniPath, backgroundColour_));
}

void Form1::reportUnsaved(const platform::Status& saved) {
    if (saved) return;
    platform::services().msgBox(
        QStringLiteral("色の設定を保存できませんでした。\n") + saved.message(), QString(),
        platform::MsgIcon::Exclamation);
}

}  // namespace columbra
