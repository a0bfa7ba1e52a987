// What the pointer does over the list window: the help box, the copy pick and the
// scroll pad. Every move is handled as it comes; nothing here waits or repeats.

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeView>
#include <utility>

#include "TyakuForm.h"
#include "forms/HoverHelp.h"
#include "forms/Twips.h"

using namespace Qt::StringLiterals;

namespace {

// These help texts reach the screen through the helps table in hoverOver, which pairs each one
// with its control. A new text shows nothing until it has a row there and its control is also in
// watchPointer's list.
const QString kCommand1Help =
    u"本文以外のコピーに使用します。「Subject」「From」「Date」に表示されるデータをコピーします（貼"
    u"り付けはメニューバー、ツールバーで出来ます）。Body（本文）はメニューバー、ツールバーからコピ"
    u"ー・貼り付けが出来ます。"
    u"\n\n"
    u" 本文への貼り付け（あるいは本ソフトでの貼り付け機能がある部分）、他のアプリケーションへの貼り"
    u"付けが可能です。"
    u"\n\n"
    u"コピーされる内容は右の欄に反映されます。"_s;
const QString kCommand2Help =
    u"選択したデータをテキスト形式で本ソフト内の「TextQuickSave」フォルダ内に「Subject」「From」「D"
    u"ate」「Boby」で保存します。ファイル名は「Subject」が自動的に当てられます。同名のファイルが既"
    u"に存在する場合は警告メッセージを出します。"
    u"\n\n"
    u"注意：保存されるファイル名は自動的に件名が当てられますが、件名に「Re:」が付いている場合はこの部分のみ削除して下さい。例　Re:こんにちわ。　→　こんにちわ。"_s;
const QString kCommand3Help =
    u"受信したメールを１件ずつ削除します。リストでメールを選択（クリック）してから実行して下さい。"_s;
const QString kCommand4Help =
    u"受信したメールをアドレス帳に登録します。リストからメールを選択（クリック）してから実行して下さい。"_s;
const QString kCommand5Help =
    u"受信したメールに返事を出します。リストからメールを選択（クリック）してから実行して下さい。"_s;
const QString kCommand6Help = u"受信したメール全件削除します。"_s;
const QString kCommand7Help =
    u"リストで選択したデータを金庫（金・銀・銅の３つの金庫）に移します。他のメールとは別の扱いをしたい場合に便利です。"_s;
const QString kCommand8Help = u"金庫に移されたデータを閲覧します。"_s;
// One text serves every Command10 button. It is missing from hoverOver's table because HoverScroll
// shows it itself after scrolling.
const QString kScrollHelp =
    u"スクロールバーが表示されている場合、本文の行送りを行います。ボタンの上でマウスを軽く左右（上下でも良い）に移動させると（クリックではありません！　また、押し下げておく必要もありません。ボタンの上で移動させるだけです）、本文の行送りが行えます。マウスを止めると行送り（スクロール）も停止します。長文を読む場合に非常に便利です。↑ひとつはスロー送り、ふたつはファースト送りです。リストでメールデータを選択し、本文のスクロールバーまでカーソルを移動させる煩わしさから開放されます。"_s;
const QString kCommand11Help =
    u"受信したメールを「縦書き文字」で表示します。エラーメッセージが表示される場合は、件名に「Re:」が付いている場合が殆どですので、この部分「Re:」のみ削除してもう一度実行して下さい。"_s;
const QString kCommand12Help =
    u"フォントの選定を行います。ダイアログが表示されますが、カラーのみは無効です。また、使用できないフォントがあります。"_s;
const QString kLabel3Help =
    u"チェックを入れておくと、「返事を書く」操作をした後、この画面を自動消去します。別の相手等に同様に「返事を書く」操作をする場合は、チェックを外しておいた方が良いでしょう。"_s;

// The resting face of Command1, put back when the pointer is over the list or the body. The other
// faces tell which header box was picked: yellow for Text7, blue for Text8, white for Text9.
const QColor kCopyGrey(128, 128, 128);

}  // namespace

// The views are listed together with their viewports because Qt delivers a scroll area's mouse
// events to the viewport, not to the area. The widgets must exist before this runs, since each one
// is dereferenced here.
void TyakuForm::watchPointer() {
    // Moves reach a control only while it tracks the pointer; the containers do not,
    // so a move over them (or over "STOP") does nothing, as over any dead area.
    QList<QWidget*> watched{client_,
                            rtfEd,
                            rtfEd->viewport(),
                            MailListView,
                            MailListView->viewport(),
                            MailListView->header(),
                            MailListView->header()->viewport(),
                            Text7,
                            Text8,
                            Text9,
                            Command1,
                            Command2,
                            Command3,
                            Command4,
                            Command5,
                            Command6,
                            Command7,
                            Command8,
                            Command11,
                            Command12,
                            Label3};
    for (QPushButton* b : Command10) watched.append(b);
    for (QWidget* w : watched) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// The filter only observes: whatever it does, the event goes on to the base class, whose answer
// decides whether the control still gets it.
bool TyakuForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        if (watched == client_) {
            // A move that a control passed on to the window's surface belongs to the
            // control, which has had it already.
            if (!client_->childAt(move->position().toPoint())) hoverOver(client_);
        } else {
            hoverOver(qobject_cast<QWidget*>(watched));
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == MailListView->viewport()) {
        // A click beside the rows is a click on the list too (a row's own click
        // comes as the view's clicked()).
        auto* release = static_cast<QMouseEvent*>(event);
        // The release comes from the viewport, so its position is already in the coordinates
        // indexAt expects. Releases on a row are left out, or one click would read the mail twice.
        if (release->button() == Qt::LeftButton &&
            !MailListView->indexAt(release->position().toPoint()).isValid())
            ShowSelectedMail();
    }
    return forms::Form::eventFilter(watched, event);
}

// First reduces the widget to one the branches know, then acts on it. The list, the body, the
// surface and the three header boxes have branches of their own; the last branch looks for a
// scroll button or a help text, and a widget found in neither changes nothing.
void TyakuForm::hoverOver(QWidget* w) {
    const int H = outerHeightTwips();
    // The inner parts of the list and the body stand for them.
    for (QWidget* p = w; p && p != this; p = p->parentWidget()) {
        // For example, the header's viewport climbs through the header to MailListView. The walk
        // ends at this form, so other widgets keep their own identity.
        if (p == MailListView || p == rtfEd) {
            w = p;
            break;
        }
    }
    if (w == MailListView) {
        Text4->hide();
        Text4->clear();
        setCopyFace(kCopyGrey);
        // Measured up from the window's outer height: with H at 9000 twips, Text6 goes to 7980 and
        // Command1 to 8020. Recomputing on every move keeps the pair in place after a resize.
        placeCopyControls(H - 1020, H - 980);
    } else if (w == rtfEd) {
        Text4->hide();
        setCopyFace(kCopyGrey);
        placeCopyControls(H - 1020, H - 980);
    } else if (w == client_) {
        // The bar's position is in pixels, so it is converted before the twip offsets are added.
        // The pair keeps the same 40 twip difference as over the list.
        const int statusTop = forms::pxToTwips(StatusBar1->y());
        placeCopyControls(statusTop + 40, statusTop + 80);
    } else if (w == Text7) {
        // Text6 holds the pick that Command1_Click copies. Passing over the surface or Command1
        // leaves it alone, so the text survives the pointer's way from the box to the button.
        Text6->setText(Text7->text());
        setCopyFace(QColor(255, 255, 0));
    } else if (w == Text8) {
        Text6->setText(Text8->text());
        setCopyFace(QColor(0, 0, 255));
    } else if (w == Text9) {
        Text6->setText(Text9->text());
        setCopyFace(QColor(255, 255, 255));
    } else {
        // The position in Command10 is also the scroll action's number, so the order of the
        // buttons must match kActions in HoverScroll.
        for (int i = 0; i < int(Command10.size()); ++i)
            if (w == Command10[i]) HoverScroll(i);
        // The pairs refer to the file's constants instead of copying the strings, as this table is
        // built anew on each move that gets here.
        const std::pair<const QWidget*, const QString&> helps[] = {
            {Command1, kCommand1Help},   {Command2, kCommand2Help}, {Command3, kCommand3Help},
            {Command4, kCommand4Help},   {Command5, kCommand5Help}, {Command6, kCommand6Help},
            {Command7, kCommand7Help},   {Command8, kCommand8Help}, {Command11, kCommand11Help},
            {Command12, kCommand12Help}, {Label3, kLabel3Help},
        };
        for (const auto& [control, help] : helps)
            if (w == control) showHelp(help);
    }
}

// Each mouse move runs one action, so the text scrolls only as long as the pointer moves: five
// moves over element 1 are five single steps down. Elements 0 and 1 step up and down by a line, 2
// and 3 by a page.
void TyakuForm::HoverScroll(int element) {
    static constexpr QAbstractSlider::SliderAction kActions[] = {
        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd,
        QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderPageStepAdd};
    // Keeps the index inside kActions; the caller's loop is bounded by the size of Command10, not
    // by this table.
    if (element < 0 || element > 3) return;
    // The slider keeps its value within its range, so an action at either end of the text, or on a
    // text that fits, moves nothing.
    rtfEd->verticalScrollBar()->triggerAction(kActions[element]);
    showHelp(kScrollHelp);
}

void TyakuForm::showHelp(const QString& help) {
    // Where the load put the box: over the body, or out of sight.
    forms::showHoverHelp(Text4, help);
}

// Takes both tops in twips and changes only the vertical position; each control keeps its x in
// pixels.
void TyakuForm::placeCopyControls(int text6Top, int command1Top) {
    Text6->move(Text6->x(), forms::twipsToPx(text6Top));
    Command1->move(Command1->x(), forms::twipsToPx(command1Top));
}

// Starts from the button's current palette so that only the Button role changes and the text and
// other colours stay.
void TyakuForm::setCopyFace(const QColor& face) {
    QPalette p = Command1->palette();
    p.setColor(QPalette::Button, face);
    Command1->setPalette(p);
}

// Copies what Text6 shows at the click, not the header box itself, so a box that changed after it
// was hovered has no effect on the copy.
void TyakuForm::Command1_Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(Text6->text());
}
