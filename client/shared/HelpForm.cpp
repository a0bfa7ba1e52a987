/*
 * Shows local help pages in an embedded browser under a strip of topic buttons. The constructor
 * lays out the controls; load() then takes the window's size from the settings, fits the browser
 * to it and asks for the first page. A button click and load() reach the browser by the same path,
 * through showTopic() and pageAddress(). A resize event runs Form_Resize(), which needs the
 * browser to exist, and unload() stores the outer size that the next load() reads.
 */
#include "HelpForm.h"

#include <QPushButton>

#include "BrowserView.h"
#include "Settings.h"
#include "forms/Placement.h"
#include "paths/ProgramFolder.h"

namespace keys = settings::keys;

namespace {

// The window's size as designed: its client area and its outer size, in twips.
constexpr int kClientWidthTwips = 10770;
constexpr int kClientHeightTwips = 6270;
constexpr int kDesignOuterWidthTwips = 10890;
constexpr int kDesignOuterHeightTwips = 6690;
constexpr int kButtonHeightTwips = 300;
constexpr int kBrowserTopTwips = 360;

// Built at the first call rather than at program start, and shared by the functions of namespace
// forms below, so that they mean the same window.
forms::FormSlot<HelpForm>& slot() {
    static forms::FormSlot<HelpForm> s;
    return s;
}

}  // namespace

namespace forms {
HelpForm* helpForm() { return slot().get(); }
bool helpFormExists() { return slot().exists(); }
void showHelpWindow() { forms::showInFront(helpForm()); }
}  // namespace forms

HelpForm::HelpForm() {
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("HELP"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    forms::paintBackground(this, QColor(224, 224, 224));
    // WebBrowser1 is not set yet. The window is still hidden, so Qt holds back the resize event
    // that would run Form_Resize() on it.
    resize(forms::twipsToPx(kClientWidthTwips), forms::twipsToPx(kClientHeightTwips));
    // A stored size of a few twips would leave a window too small to find and grab;
    // the window system's own smallest window is about this size.
    setMinimumSize(120, 40);

    struct Topic {
        QPushButton** button;
        const char16_t* name;
        const char16_t* caption;
        int left;
        int width;
        const char16_t* page;
    };
    // Listed from left to right, which is not the order of the numbers: Command7 stands between
    // Command4 and Command5. Neighbours overlap by 15 twips: the first button ends at 1335 and the
    // second starts at 1320.
    const Topic topics[] = {
        {&Command1, u"Command1", u"始めに", 0, 1335, u"index.htm"},
        {&Command2, u"Command2", u"解凍", 1320, 1335, u"index2.htm"},
        {&Command3, u"Command3", u"初期設定", 2640, 1335, u"index3.htm"},
        {&Command4, u"Command4", u"メールを使用", 3960, 1335, u"index4.htm"},
        {&Command7, u"Command7", u"フォルダ操作", 5280, 1335, u"index8.htm"},
        {&Command5, u"Command5", u"画像/Flashの変更", 6600, 1695, u"index5.htm"},
        {&Command6, u"Command6", u"送信あれこれ", 8280, 1335, u"index9.htm"},
    };
    for (const Topic& t : topics) {
        QPushButton* b = forms::placedButton(this, QString::fromUtf16(t.caption), t.left, 0,
                                             t.width, kButtonHeightTwips);
        b->setObjectName(QString::fromUtf16(t.name));
        // The click handler keeps its own copy of the name, since the table is gone once the
        // constructor returns.
        const QString page = QString::fromUtf16(t.page);
        connect(b, &QPushButton::clicked, this, [this, page] { showTopic(page); });
        *t.button = b;
    }

    WebBrowser1 = new BrowserView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    forms::placeTwips(WebBrowser1, 0, kBrowserTopTwips, 9375, 6015);
    WebBrowser1->setFocusPolicy(Qt::StrongFocus);

    // Tab enters the browser after the fourth button and leaves it for the last three. Each call
    // continues from the widget the call before it placed, so the calls stay in this order.
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, WebBrowser1);
    setTabOrder(WebBrowser1, Command7);
    setTabOrder(Command7, Command5);
    setTabOrder(Command5, Command6);
}

QUrl HelpForm::pageAddress(const QString& page) {
    return QUrl::fromLocalFile(paths::resolve(QStringLiteral("help/") + page));
}

void HelpForm::load() {
    // The keys are missing until the window first closes: the design size stands in.
    setStoredOuterSizeTwips(settings::readInt(keys::helpWindowWidth),
                            settings::readInt(keys::helpWindowHeight), kDesignOuterWidthTwips,
                            kDesignOuterHeightTwips);
    // A hidden window gets its resize only when shown.
    Form_Resize();
    forms::centreOnScreen(this);
    showTopic(QStringLiteral("index.htm"));
}

void HelpForm::unload() {
    (void)settings::write(keys::helpWindowWidth, QString::number(outerWidthTwips()));
    (void)settings::write(keys::helpWindowHeight, QString::number(outerHeightTwips()));
}

void HelpForm::showTopic(const QString& page) {
    // Set before navigating, so that the page starts to load with the network already shut off.
    WebBrowser1->setOffline(true);
    WebBrowser1->navigate(pageAddress(page));
}

void HelpForm::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    Form_Resize();
}

// At the design's outer size of 10890 by 6690 the browser becomes 10672 wide (10672.2 cut) and
// 6690 - 300 - 500 = 5890 high; it then ends at 360 + 5890 = 6250, inside the client height of
// 6270.
void HelpForm::Form_Resize() {
    const int outerWidth = outerWidthTwips();
    const int outerHeight = outerHeightTwips();
    int browserHeight = forms::pxToTwips(WebBrowser1->height());
    // A low window keeps the browser's height; the width always follows the window.
    if (outerHeight > 3500) browserHeight = outerHeight - kButtonHeightTwips - 500;
    forms::placeTwips(WebBrowser1, 0, kBrowserTopTwips, int(outerWidth * 0.98), browserHeight);
}
