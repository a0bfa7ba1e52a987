/*
 * Builds the compose window and joins its controls to their handlers. The constructor makes the
 * fields first, then the address panel and the menus, and connects them last, because the later
 * steps use the earlier members. load() puts the controls into their start state from the
 * settings, and unload() writes font size and window size back. Hover help, the Cc labels' clicks
 * and keys, and the status strip's growth pass through eventFilter(), which hands pointer moves to
 * hoverOver(). Places are given in twips, and arrange() works out those that depend on the window
 * size.
 */
#include "WriteForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolBar>
#include <algorithm>

#include "AttachmentPanel.h"
#include "CcForm.h"
#include "ClientState.h"
#include "ComposeHelps.h"
#include "ComposeKeys.h"
#include "ComposeWindows.h"
#include "EditorCommands.h"
#include "EditorMenus.h"
#include "EditorServices.h"
#include "GreetingBox.h"
#include "HelpForm.h"
#include "PointSizes.h"
#include "Settings.h"
#include "SubjectList.h"
#include "SubjectRegistry.h"
#include "WindowLinks.h"
#include "forms/AccessibleNames.h"
#include "forms/HoverHelp.h"
#include "forms/KeyboardWay.h"
#include "forms/Placement.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

// Design size in twips; the width is always the address list's open width at load.
constexpr int kOpenWidth = 9700;
// buildPanel() places the panel with this height less 800, 1600 and 2400; arrange() does the same
// sums with the real height, so the two must change together.
constexpr int kDesignHeight = 8400;

constexpr forms::HoverHelpPlace kHelp{840, 3600, -4000, 5535, 3135};

constexpr int kBodyLeft = 120;
// The tool bar stands here and takes 390 twips, so the body starts at 3630, and so does the
// attachment name list that lies over it.
constexpr int kBodyTop = 3240;
constexpr int kToolBarHeight = 390;
constexpr int kPanelWidth = 2400;
constexpr int kToLimit = 60;
constexpr int kStatusHeight = 375;

constexpr int kFontDesign = 9;

const QColor kBackground(224, 224, 224);

const QString kCommand1Help =
    u"送信します。電話回線が接続されていない場合は、自動的に接続してメールを送信します。"_s;
const QString kCommand5Help = u"アドレス帳の開閉を操作します。"_s;
const QString kCommand11Help = u"宛先、件名、本文他、設定等が初期状態に戻せます。"_s;
const QString kCommand17Help =
    u"「後で送信（保留）」、「保留分の呼出」で非表示になったアドレスを再度呼び出します。この操作は「アドレス開」でも行えます。"_s;
const QString kCommand6Help =
    u"件名の追加登録を行います。件名欄に任意の言葉を入力し、「登録」ボタンをクリックして下さい。リ"
    u"ストに追加されます。次回より、リストで選択した言葉が自動的に件名欄に入ります。\n"
    u"登録件数に制限はありません。また、登録件数が多くなると、自動的にスクロールバーが表示されます"
    u"。\n"
    u"リストクリックによる件名入力、件名欄への手動入力、どちらでも使用出来ます。"_s;
const QString kAttachHelp =
    u"各種ファイルを添付して送信できます。１個の添付ファイルの際に使用します。\n"
    u"２個目からは「追加」ボタンをクリックして下さい。一覧リストが表示されます。送信メール１件につ"
    u"いて１０個までの送信が可能です。\n"
    u"添付ファイルを中止したい時は「取り消し」ボタンをクリック！\n"
    u"添付ファイルを複数選択した際に表示される一覧リストが邪魔なときは「リスト」をクリックして下さい。一覧リストの一時的な表示・非表示が出来ます。表示・非表示を行うだけで、選択したファイルが取り消される訳ではありません。"_s;
const QString kCommand18Help = u"件名として登録した言葉の削除を行います。"_s;
const QString kCheck1Help = u"コンピュータがアトランダムにチョイスする占いを本文後に添付します。"_s;
const QString kOption2Help =
    u"アドレス帳に登録しているメールアドレスすべてに同様の件名、本文で送信します。\n\n"
    u"件名、本文入力完了後、送信ボタンをクリックして下さい。"_s;
const QString kLabel5Help =
    u"件名、本文が同様の内容のメールを、複数の人に送信します。メールアドレスは手動で入力します。\n"
    u"\n"
    u"「手動で入力」をクリックして下さい。"_s;
const QString kLabel6Help =
    u"件名、本文が同様の内容のメールを、複数の人に送信します。メールアドレスは「新規作成画面のアド"
    u"レス帳」をクリックして入力します。\n\n"
    u"「アドレス帳から入力」をクリックして下さい。"_s;

// The status strip's height in pixels on a strip widthPx wide: its design height, or the
// lines a longer status text takes.
int statusStripHeight(const QLabel* status, int widthPx) {
    const int design = forms::twipsToPx(kStatusHeight);
    if (status->text().isEmpty()) return design;
    // The height grows with the text only because buildControls() turns word wrap on for the
    // label. The larger of the two is taken, so a short text never makes the strip lower than its
    // design height.
    return std::max(design, status->heightForWidth(widthPx));
}

// The slot is made at the first call and then shared, so writeForm() and writeFormExists() speak
// of the same window.
forms::FormSlot<WriteForm>& slot() {
    static forms::FormSlot<WriteForm> s;
    return s;
}

int twipsOf(int px) { return forms::pxToTwips(px); }

// The To box takes at most 60 typed characters; an address put in by code (a pick)
// stays whole, so that no recipient is cut.
class ToBox : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    // The characters that still fit. Selected text counts as free because the input replaces it:
    // with 60 characters in the box and 5 of them selected, 60 - 60 + 5 = 5 fit. An address of 75
    // characters put in by code gives -15, and then nothing more can be typed until the text is
    // shorter.
    int room() const {
        return kToLimit - int(toPlainText().size()) + int(textCursor().selectedText().size());
    }
    void keyPressEvent(QKeyEvent* e) override {
        const QString typed = e->text();
        // Only printable input is held back, so Backspace, Delete and the arrow keys work in a
        // full box. A shortcut such as Ctrl+V carries no printable text and passes too; its paste
        // is measured in insertFromMimeData().
        if (!typed.isEmpty() && typed.front().isPrint() && room() < typed.size()) return;
        QPlainTextEdit::keyPressEvent(e);
    }
    // A paste or a drop that does not fit is refused whole: cut, it would leave a
    // wrong address that the send takes as it stands.
    void insertFromMimeData(const QMimeData* source) override {
        const QString text = source->text();
        // With room for 10, a text of 10 characters goes in and one of 12 is refused. A paste over
        // a selection gains the selected length through room().
        if (text.size() > room()) {
            platform::services().msgBox(
                QStringLiteral("宛先に入力できるのは %1 文字までです。貼り付けようとした文字列"
                               "（%2 文字）は長すぎるため、貼り付けませんでした。\n"
                               "複数の宛先に送るときは、「一括送信」か Cc をお使いください。")
                    .arg(kToLimit)
                    .arg(text.size()),
                QString(), platform::MsgIcon::Exclamation);
            return;
        }
        insertPlainText(text);
    }
};

// The address list reports a press after it has selected the row under the pointer,
// whichever button pressed.
class PressList : public QListWidget {
  public:
    using QListWidget::QListWidget;
    // Empty until buildPanel() sets it; a press before that only selects.
    std::function<void()> onPress;

  protected:
    void mousePressEvent(QMouseEvent* e) override {
        QListWidget::mousePressEvent(e);
        if (onPress) onPress();
    }
};

}  // namespace

namespace forms {
WriteForm* writeForm() { return slot().get(); }
bool writeFormExists() { return slot().exists(); }
}  // namespace forms

// The registry is made in the initializer list because buildControls() already gives List3 a
// reference to it.
WriteForm::WriteForm() : subjects_(std::make_unique<compose::SubjectRegistry>()) {
    setObjectName(u"WriteForm"_s);
    setWindowTitle(u"新規作成・送信 （フォームのストレッチ、最大化が可能です）"_s);
    setWindowFlags(Qt::Window);
    setMouseTracking(true);
    forms::paintBackground(this, kBackground);

    menuBar_ = new QMenuBar(this);
    client_ = forms::newClientArea(this);
    forms::paintBackground(client_, kBackground);

    // The order counts: buildPanel() chains the fields made here into the tab order, buildMenus()
    // connects Command8 and Command12 and ties the Cc labels to menu entries, and
    // connectControls() needs the controls of both build steps.
    buildControls();
    buildPanel();
    buildMenus();
    connectControls();
    editor_ =
        std::make_unique<editing::EditorCommands>(this, rtfEd, editing::EditorWindow::Compose);
    // The three values are read when the function is called, not now, so they are those of the
    // moment of saving. Their order is subject, recipient, date, and the kind of save makes no
    // difference.
    editor_->headerValues = [this](editing::SaveCommand) {
        const QString date = client::state().dateText();
        return std::array<QString, 3>{SubjectText->text(), ToText->toPlainText(), date};
    };
    // Comes after buildMenus(), so the menu bar handed over already holds the editor entries that
    // were added disabled.
    editing::applyEditorMenus(*editor_, menuBar_, tbToolBar);
    // A change of size leads to resizeEvent() and arrange(), which read nearly every part of the
    // window, so this stands last.
    setOuterSizeTwips(kOpenWidth, kDesignHeight);
}

WriteForm::~WriteForm() = default;

// Coordinates are left, top, width and height in twips on client_, or on the strip that holds the
// control. For the body and the status strip they are only first values, which arrange() replaces.
void WriteForm::buildControls() {
    auto button = [this](const QString& name, const QString& caption, int l, int t, int w, int h) {
        QPushButton* b = forms::placedButton(client_, caption, l, t, w, h);
        b->setObjectName(name);
        return b;
    };
    Command1 = button(u"Command1"_s, u"送信"_s, 120, 60, 1455, 495);
    forms::setColour(Command1, QPalette::Button, QColor(128, 128, 255));
    Command5 = button(u"Command5"_s, u"    アドレス"_s, 1620, 60, 1455, 495);
    Command8 = button(u"Command8"_s, u"     絵文字"_s, 3120, 60, 1455, 495);
    Command7 = button(u"Command7"_s, u"下書き"_s, 4620, 60, 1020, 495);
    Command12 = button(u"Command12"_s, u"HELP"_s, 5685, 60, 1020, 495);
    Command3 = button(u"Command3"_s, u"     送信中止"_s, 120, 600, 1455, 495);
    forms::setColour(Command3, QPalette::Button, QColor(255, 0, 0));
    Command11 = button(u"Command11"_s, u"     クリア"_s, 1620, 600, 1455, 495);

    // The font-size strip beside the second row.
    Picture4 = new QFrame(client_);
    Picture4->setObjectName(u"Picture4"_s);
    forms::placeTwips(Picture4, 3120, 690, 3585, 300);
    Label8 = new QLabel(u"文字Size"_s, Picture4);
    Label8->setObjectName(u"Label8"_s);
    forms::placeTwips(Label8, 0, 0, 900, 300);
    HScroll1 = new QScrollBar(Qt::Horizontal, Picture4);
    HScroll1->setObjectName(u"HScroll1"_s);
    HScroll1->setRange(compose::kSmallestPoints, compose::kLargestPoints);
    // No handler runs on this: valueChanged is connected later in connectControls(), when the
    // boxes that HScroll1_Change() resizes exist.
    HScroll1->setValue(kFontDesign);
    forms::placeTwips(HScroll1, 930, 0, 1995, 300);
    Text10 = new QLineEdit(QString::number(kFontDesign), Picture4);
    Text10->setObjectName(u"Text10"_s);
    Text10->setReadOnly(true);
    forms::placeTwips(Text10, 2985, 0, 600, 300);
    compose::sizeKeys(HScroll1, Text10);
    // One caption stands for the slider and the box that shows its value.
    forms::nameAfter(HScroll1, Label8);
    forms::nameAfter(Text10, Label8);

    // The header strips: label strips 0 to 4, the Cc choices on 5 and 6.
    const struct {
        const char16_t* caption;
        int left, top, width;
    } strips[] = {{u"宛先", 120, 1140, 900},
                  {u"件名", 120, 1740, 900},
                  {u"首記例", 120, 2100, 900},
                  {u"占い添付", 4380, 2100, 1200},
                  {u"Cc", 120, 2460, 900},
                  {u"         手動で入力", 1080, 2460, 2400},
                  {u"    アドレス帳から入力", 3540, 2460, 3165}};
    // The index decides where a label goes: 0 to 4 are appended to Label2, whose first four
    // entries name the fields further down, while 5 and 6 become Label5 and Label6. Moving a row
    // of the table changes these roles as well.
    for (int i = 0; i < 7; ++i) {
        auto* strip = new QFrame(client_);
        strip->setObjectName(u"Picture2_%1"_s.arg(i));
        forms::placeTwips(strip, strips[i].left, strips[i].top, strips[i].width, 300);
        auto* label = new QLabel(QString::fromUtf16(strips[i].caption), strip);
        label->setTextFormat(Qt::PlainText);
        // Strip 3 keeps its first 300 twips free for Check1, so its label starts at 300 and is
        // 1200 - 300 = 900 wide.
        forms::placeTwips(label, i == 3 ? 300 : 0, 0, strips[i].width - (i == 3 ? 300 : 0), 300);
        Picture2 << strip;
        if (i < 5) {
            label->setObjectName(u"Label2_%1"_s.arg(i));
            Label2 << label;
        } else if (i == 5) {
            label->setObjectName(u"Label5"_s);
            Label5 = label;
        } else {
            label->setObjectName(u"Label6"_s);
            Label6 = label;
        }
    }
    // The Cc choices are labels to the eye, but take the focus and answer Enter and
    // Space as a click, so that Cc mode needs no mouse.
    for (QLabel* choice : {Label5, Label6}) choice->setFocusPolicy(Qt::StrongFocus);
    Check1 = new QCheckBox(Picture2[3]);
    Check1->setObjectName(u"Check1"_s);
    forms::placeTwips(Check1, 0, 0, 300, 300);

    ToText = new ToBox(client_);
    ToText->setObjectName(u"ToText"_s);
    ToText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A tab character has no place in an address: Tab moves on to the subject.
    ToText->setTabChangesFocus(true);
    forms::placeTwips(ToText, 1080, 1140, 5625, 540);
    SubjectText = new QLineEdit(client_);
    SubjectText->setObjectName(u"SubjectText"_s);
    forms::placeTwips(SubjectText, 1080, 1740, 4125, 300);
    Command6 = button(u"Command6"_s, u"登録"_s, 5265, 1740, 705, 300);
    Command18 = button(u"Command18"_s, u"削除"_s, 6000, 1740, 705, 300);
    Combo1 = new GreetingBox(client_);
    Combo1->setObjectName(u"Combo1"_s);
    forms::placeTwips(Combo1, 1080, 2100, 3180, 300);
    forms::nameAfter(ToText, Label2[0]);
    forms::nameAfter(SubjectText, Label2[1]);
    forms::nameAfter(Combo1, Label2[2]);
    forms::nameAfter(Check1, Label2[3]);

    attachments = new AttachmentPanel(AttachmentPanel::Host::Compose, client_, client_);
    attachments->setObjectName(u"attachments"_s);
    forms::placeTwips(attachments, 120, 2820, 6585, 300);
    // No caption stands beside the box here: the button before it is "添付File".
    attachments->AttachText->setAccessibleName(u"添付ファイル"_s);
    // The editor keys stand on a strip just above the body, which they take from its top.
    tbToolBar = editing::addEditorToolBar(client_, editing::EditorWindow::Compose, 18,
                                          forms::twipsToPx(kToolBarHeight));
    forms::placeTwips(tbToolBar, kBodyLeft, kBodyTop, 6700, kToolBarHeight);
    // The name list lies over the body's right part while it is shown.
    forms::placeTwips(attachments->List2, 4200, kBodyTop + kToolBarHeight, 2505, 1500);

    rtfEd = new QPlainTextEdit(client_);
    rtfEd->setObjectName(u"rtfEd"_s);
    rtfEd->setAccessibleName(u"本文"_s);
    forms::placeTwips(rtfEd, kBodyLeft, kBodyTop + kToolBarHeight, 6700, 4200 - kToolBarHeight);
    // The greeting box was made before the body, so it can be given the body only here.
    Combo1->setBody(rtfEd);
    // Qt stacks a widget made later above its siblings, so the name list is raised again now that
    // the body exists.
    attachments->List2->raise();

    Picture6 = new QFrame(client_);
    Picture6->setObjectName(u"Picture6"_s);
    forms::placeTwips(Picture6, kBodyLeft, 7200, 6700, kStatusHeight);
    Label7 = new QLabel(Picture6);
    Label7->setObjectName(u"Label7"_s);
    Label7->setTextFormat(Qt::PlainText);
    Label7->setWordWrap(true);
    forms::paintBackground(Label7, Qt::white);
    // The label takes the strip's pixel size directly, so twip rounding cannot leave a gap.
    // arrange() and fitStatusLine() repeat this after they change the strip, because no layout
    // does it for them.
    Label7->setGeometry(0, 0, Picture6->width(), Picture6->height());
    // A new status text asks its strip for a new layout: the strip then takes the lines
    // the text needs.
    Picture6->installEventFilter(this);

    Picture3 = new QFrame(client_);
    Picture3->setObjectName(u"Picture3"_s);
    Picture3->setMouseTracking(true);
    forms::placeTwips(Picture3, 3900, 600, 2805, 495);
    // The tuples hold the addresses of the members, so the loop fills Command13 to Command15
    // themselves. Each button is 915 wide and starts 945 after the one before; the last ends at
    // 1890 + 915 = 2805, the strip's width.
    for (auto [member, name, caption, left] :
         {std::tuple{&Command13, u"Command13"_s, u"保存"_s, 0},
          std::tuple{&Command14, u"Command14"_s, u"呼出"_s, 945},
          std::tuple{&Command15, u"Command15"_s, u"削除"_s, 1890}}) {
        *member = new QPushButton(caption, Picture3);
        (*member)->setObjectName(name);
        forms::placeTwips(*member, left, 0, 915, 495);
    }

    // Stays hidden and serves as the window's pick flag: eventFilter() writes "1" on a press on
    // the subject list, and after a delete it is set from the registry's flag.
    Text2 = new QLineEdit(client_);
    Text2->setObjectName(u"Text2"_s);
    Text2->hide();

    // The subject list drops open under the subject box, over the other controls.
    List3 = new SubjectList(*subjects_, client_);
    List3->setSubjectBox(SubjectText);
    // client_ is both the list's parent and its drop background, so dropAt() can move the list
    // without mapping the point between two widgets.
    List3->acceptDropsOn(client_);
    // The top is the foot of the subject box, 1740 + 300 = 2040, and left edge and width are the
    // box's own. The pointer thus passes from the box into the list without crossing the
    // background, where hoverOver() would hide the list.
    forms::placeTwips(List3, 1080, 2040, 4125, 1500);
    List3->setAccessibleName(u"登録した件名"_s);

    Text14 = forms::newHoverHelpBox(client_, u"Text14"_s, kHelp);
    Text14->setAccessibleName(u"説明"_s);
    forms::setColour(Text14, QPalette::Base, QColor(192, 255, 255));

    // The same four boxes are set in HScroll1_Change(); a box added to one list belongs in the
    // other too. It stands at the end because they must exist.
    compose::setPointSize({ToText, SubjectText, Text14, rtfEd}, kFontDesign);
}

void WriteForm::buildPanel() {
    Picture5 = new QFrame(client_);
    Picture5->setObjectName(u"Picture5"_s);
    Picture5->setMouseTracking(true);
    forms::paintBackground(Picture5, kBackground);
    // The left edge is 9700 - 2600 = 7100 at the open width. arrange() keeps the same 2600 from
    // the right edge at other widths.
    forms::placeTwips(Picture5, kOpenWidth - 2600, 60, kPanelWidth, kDesignHeight - 800);
    Command17 = new QPushButton(u"保留分呼出"_s, Picture5);
    Command17->setObjectName(u"Command17"_s);
    forms::placeTwips(Command17, 60, 0, 2280, 375);
    Label3 = new QLabel(u"アドレス帳"_s, Picture5);
    Label3->setObjectName(u"Label3"_s);
    forms::placeTwips(Label3, 60, 450, 1140, 300);
    Label4 = new QLabel(u"件数"_s, Picture5);
    Label4->setObjectName(u"Label4"_s);
    forms::placeTwips(Label4, 1230, 450, 480, 300);
    Text1 = new QLineEdit(Picture5);
    Text1->setObjectName(u"Text1"_s);
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    forms::placeTwips(Text1, 1710, 450, 630, 300);
    forms::nameAfter(Text1, Label4);
    auto* list = new PressList(Picture5);
    list->onPress = [this] { List1_MouseDown(); };
    List1 = list;
    List1->setObjectName(u"List1"_s);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The names keep their blank padding, which needs no scrolling to.
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setTextElideMode(Qt::ElideNone);
    forms::placeTwips(List1, 60, 810, 2280, kDesignHeight - 2400 - 375);
    forms::nameAfter(List1, Label3);
    Frame4 = new QGroupBox(Picture5);
    Frame4->setObjectName(u"Frame4"_s);
    forms::placeTwips(Frame4, 60, kDesignHeight - 1600, 2280, 540);
    Option2 = new QRadioButton(u"一括送信"_s, Frame4);
    Option2->setObjectName(u"Option2"_s);
    forms::placeTwips(Option2, 90, 150, 1140, 330);
    Option1 = new QRadioButton(u"取消"_s, Frame4);
    Option1->setObjectName(u"Option1"_s);
    forms::placeTwips(Option1, 1290, 150, 900, 330);
    // A button group is exclusive by default, so ticking one button unticks the other, and both
    // then send toggled.
    bulkGroup_ = new QButtonGroup(this);
    bulkGroup_->addButton(Option2);
    bulkGroup_->addButton(Option1);

    // Tab goes through the window from the top down, left to right on each row, and
    // then through the right-hand panel.
    compose::chainTabOrder(
        QList<QWidget*>{Command1,  Command5,  Command8,  Command7, Command12, Command3, Command11,
                        Command13, Command14, Command15, HScroll1, Text10,    ToText,   SubjectText,
                        Command6,  Command18, Combo1,    Check1,   Label5,    Label6} +
        attachments->tabOrder() + QList<QWidget*>{rtfEd, Command17, List1, Option2, Option1});
}

void WriteForm::buildMenus() {
    // The object name is what action() finds the entry by, so a renamed entry is no longer found
    // under its old name.
    auto entry = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    // The editor entries come with the editor command set; until then they are shown
    // disabled.
    QMenu* mfile = menuBar_->addMenu(u"ファイル(&F)"_s);
    for (auto [name, caption] : {std::pair{u"mnew"_s, u"新規作成"_s},
                                 {u"mopen"_s, u"開く"_s},
                                 {u"msave"_s, u"名前を付けて保存"_s},
                                 {u"mprint"_s, u"印刷"_s}})
        entry(mfile, name, caption)->setEnabled(false);
    mfile->addSeparator();
    // Unlike Command3_Click(), this does not itself unload the Cc window; load() deals with one
    // that was left open.
    connect(entry(mfile, u"mend"_s, u"終了"_s), &QAction::triggered, this,
            [this] { unloadForm(); });
    QMenu* medit = menuBar_->addMenu(editing::editMenuCaption(editing::EditorWindow::Compose));
    // The pair with the empty name stands for a separator, here between the jumps and the
    // clipboard entries.
    for (auto [name, caption] : {std::pair{u"mall"_s, u"全て選択"_s},
                                 {u"matamajump"_s, u"文頭へジャンプ"_s},
                                 {u"mbunmatujump"_s, u"文末へジャンプ"_s},
                                 {QString(), QString()},
                                 {u"mcut"_s, u"切り取り"_s},
                                 {u"mcopy"_s, u"コピー"_s},
                                 {u"mpaste"_s, u"貼り付け"_s}}) {
        if (name.isEmpty())
            medit->addSeparator();
        else
            entry(medit, name, caption)->setEnabled(false);
    }
    QMenu* mmain = menuBar_->addMenu(u"Main(&M)"_s);
    connect(entry(mmain, u"msouhin"_s, u"送信"_s), &QAction::triggered, this,
            &WriteForm::Command1_Click);
    connect(entry(mmain, u"mstop"_s, u"送信中止"_s), &QAction::triggered, this,
            &WriteForm::Command3_Click);
    mmain->addSeparator();
    connect(entry(mmain, u"mclire"_s, u"クリア"_s), &QAction::triggered, this,
            &WriteForm::Command11_Click);
    // The emoticon palette comes later; its entry waits disabled, as does its button.
    QMenu* msub = menuBar_->addMenu(u"Sub(&S)"_s);
    connect(entry(msub, u"mato"_s, u"後で送信（保留）"_s), &QAction::triggered, this,
            &WriteForm::Command13_Click);
    connect(entry(msub, u"myobidasi"_s, u"保留分呼び出し"_s), &QAction::triggered, this,
            &WriteForm::Command14_Click);
    connect(entry(msub, u"msakujyo"_s, u"保留分削除"_s), &QAction::triggered, this,
            &WriteForm::Command15_Click);
    msub->addSeparator();
    // This entry is enabled and opens the same palette as Command8 below.
    connect(entry(msub, u"mkao"_s, u"顔・絵文字"_s), &QAction::triggered, this,
            [] { compose::showEmoticonPalette(); });
    // The two Cc choices, also from the menu.
    msub->addSeparator();
    QAction* typed = entry(msub, u"mccsyudo"_s, u"Cc：手動で入力(&M)"_s);
    // The entry runs the same handler as a click or a key press on the label, which come in
    // through eventFilter().
    connect(typed, &QAction::triggered, this, &WriteForm::Label5_Click);
    forms::setKeyboardWay(Label5, typed);
    QAction* picked = entry(msub, u"mccaddress"_s, u"Cc：アドレス帳から入力(&A)"_s);
    connect(picked, &QAction::triggered, this, &WriteForm::Label6_Click);
    forms::setKeyboardWay(Label6, picked);
    QMenu* mhelp = menuBar_->addMenu(u"HELP(&H)"_s);
    connect(entry(mhelp, u"mhelpsetu"_s, u"取り扱い説明"_s), &QAction::triggered, this,
            [] { forms::showHelpWindow(); });
    // Command12 and Command8 get their clicks here, beside the menu entries that do the same, and
    // not in connectControls().
    connect(Command12, &QPushButton::clicked, this, [] { forms::showHelpWindow(); });
    connect(Command8, &QPushButton::clicked, this, [] { compose::showEmoticonPalette(); });
}

// Searches the menus below the bar by object name and returns null when no entry has that name.
QAction* WriteForm::action(const QString& name) const {
    return menuBar_->findChild<QAction*>(name);
}

void WriteForm::connectControls() {
    connect(Command1, &QPushButton::clicked, this, &WriteForm::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &WriteForm::Command3_Click);
    connect(Command5, &QPushButton::clicked, this, &WriteForm::Command5_Click);
    connect(Command11, &QPushButton::clicked, this, &WriteForm::Command11_Click);
    connect(Command7, &QPushButton::clicked, this, &WriteForm::Command7_Click);
    connect(Command13, &QPushButton::clicked, this, &WriteForm::Command13_Click);
    connect(Command14, &QPushButton::clicked, this, &WriteForm::Command14_Click);
    connect(Command15, &QPushButton::clicked, this, &WriteForm::Command15_Click);
    connect(Command17, &QPushButton::clicked, this, &WriteForm::Command17_Click);
    connect(Command6, &QPushButton::clicked, List3, &SubjectList::registerSubject);
    // Qt calls slots in the order of their connection, so the delete, its question included, is
    // over before the next slot copies the pick flag into Text2. Swapped, Text2 would keep the
    // flag from before the delete.
    connect(Command18, &QPushButton::clicked, List3, &SubjectList::deleteSubject);
    // The window's pick flag follows the registry's, which the delete empties.
    connect(Command18, &QPushButton::clicked, this,
            [this] { Text2->setText(subjects_->pickFlag() ? u"1"_s : QString()); });
    connect(HScroll1, &QScrollBar::valueChanged, this, &WriteForm::HScroll1_Change);
    // toggled is also sent by the button that loses its tick, so only the change to "on" counts.
    // The same holds for Option1.
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Option2_Click();
    });
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Option1_Click();
    });

    // The widgets whose moves bring hover help or close it. The body's viewport is listed beside
    // the body because moves over the text arrive at the viewport. A control added to the table in
    // hoverOver() has to be added here too, or its moves do not reach the filter.
    QList<QWidget*> watched{client_,
                            Picture5,
                            Picture3,
                            rtfEd,
                            rtfEd->viewport(),
                            ToText,
                            Command1,
                            Command3,
                            Command5,
                            Command8,
                            Command11,
                            Command13,
                            Command14,
                            Command15,
                            Command17,
                            Command6,
                            Command18,
                            Check1,
                            Option2,
                            Label5,
                            Label6,
                            SubjectText,
                            attachments->AttachCommand,
                            attachments->Command9,
                            attachments->ListToggle};
    for (QLabel* l : Label2) watched << l;
    for (QFrame* strip : Picture2) watched << strip;
    for (QWidget* w : watched) {
        // Without mouse tracking Qt sends moves only while a button is held, and hover help would
        // not appear.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    // Presses on the rows arrive at the list's viewport and not at the list, so the filter that
    // sets Text2 stands there.
    List3->viewport()->installEventFilter(this);
}

void WriteForm::load() {
    // A Cc window left open by an earlier compose window ends its Cc mode here.
    if (forms::ccFormExists()) followCcWindow(forms::ccForm());
    List3->hide();
    Picture3->hide();
    toBoxNormal();
    List1->setEnabled(true);
    ListRecordMap = {0};
    Combo1->fillPhrases();
    // The stored width is read but never shows: the open width replaces it below, so
    // only the stored height decides whether the design size stands in.
    (void)settings::readInt(settings::keys::composeWindowWidth);
    setStoredOuterSizeTwips(kOpenWidth, settings::readInt(settings::keys::composeWindowHeight),
                            kOpenWidth, kDesignHeight);
    Option2->setEnabled(true);
    forms::placeHoverHelp(Text14, kHelp, forms::hoverHelpOn());
    // A size the slider cannot show (a missing key reads 0) leaves the design size, so
    // that the next unload stores a size the window can take.
    const int size = settings::readInt(settings::keys::composeFontSize);
    Text10->setText(QString::number(compose::sliderPoints(size, kFontDesign)));
    // The slider takes its value from the box, so both show the same number. A changed value runs
    // HScroll1_Change(), which sets the fonts; an unchanged one sends no signal, and the fonts
    // already have that size.
    HScroll1->setValue(Text10->text().toInt());
    untickBulk();
    attachments->resetForLoad();
    Check1->setChecked(false);
    // The mode is kept in the client state and not in this window, so it would outlive the window;
    // it is put back to 0 here and again in unload().
    client::state().setCcMode(0);
    ComposeListMode = kListLoaded;
    setListBackground(Qt::white);
    // Sets the open width once more and leaves the height as it was just settled.
    setOuterSizeTwips(kOpenWidth, outerHeightTwips());
    fillAddressList();
    Command17->setText(u"保留分呼出"_s);
    forms::setColour(Command17, QPalette::Button, QColor(192, 192, 192));
    // The window opens with the caret in its first box.
    (ToText->isEnabled() ? static_cast<QWidget*>(ToText) : SubjectText)->setFocus();
}

// The size is stored from Text10, which HScroll1_Change() keeps equal to the slider. The results
// of the writes are dropped on purpose: a setting that cannot be saved does not keep the window
// from closing.
void WriteForm::unload() {
    forgetEarlierSends();
    client::state().setCcMode(0);
    Option2->setEnabled(true);
    (void)settings::write(settings::keys::composeFontSize, Text10->text());
    setListBackground(Qt::white);
    ComposeListMode = kListLoaded;
    (void)settings::write(settings::keys::composeWindowWidth, QString::number(outerWidthTwips()));
    (void)settings::write(settings::keys::composeWindowHeight, QString::number(outerHeightTwips()));
}

void WriteForm::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    // Menu bar and client area are fitted to the new size first; arrange() then places the
    // controls that lie inside the client area.
    forms::placeMenuAndClient(this, menuBar_, client_);
    arrange();
}

// Reads the present places back from the widgets in pixels, turns them into twips and changes only
// what depends on the window size. The steps build on each other: the strip is placed before the
// body, whose height is worked out from the strip's.
void WriteForm::arrange() {
    const int W = outerWidthTwips();
    const int H = outerHeightTwips();
    // Narrower than this the address list is closed, and the layout stays as it was.
    if (W < 9400) return;
    // At the open width this is 9700 - 2400 - 600 = 6700, the width buildControls() gives the body
    // and the strip.
    const int bodyWidth = W - twipsOf(Picture5->width()) - 600;
    // A status longer than the strip is wide takes more lines: the strip grows upwards,
    // its foot where the design has it, and the body, whose height counts the strip's,
    // gives up as much.
    const int strip = twipsOf(statusStripHeight(Label7, forms::twipsToPx(bodyWidth)));
    // With H = 8400 a strip of 375 has its top at 7200, and one of 750 at 6825; both end at 7575.
    forms::placeTwips(Picture6, twipsOf(Picture6->x()), H - 1200 - (strip - kStatusHeight),
                      bodyWidth, strip);
    Label7->setGeometry(0, 0, Picture6->width(), Picture6->height());
    const int panelTop = isMaximized() ? twipsOf(y()) + 100 : twipsOf(Picture5->y());
    forms::placeTwips(Picture5, W - 2600, panelTop, twipsOf(Picture5->width()), H - 800);
    forms::placeTwips(Frame4, twipsOf(Frame4->x()), H - 1600, twipsOf(Frame4->width()),
                      twipsOf(Frame4->height()));
    // A window of 4500 twips or less keeps the body height and the address list it has.
    int bodyHeight = twipsOf(rtfEd->height());
    if (H > 4500) {
        // The header strips lie beside the fields, not above the body: they take no
        // height of their own from it.
        const int strips = 0;
        // At the design height with a strip of one line this is 8400 - 375 - 495 - 495 - 300 - 390
        // - 2500 = 3845, less the height of AttachCommand. Since the strip's height is taken off,
        // a strip that grows by 375 makes the body 375 shorter.
        bodyHeight = H - twipsOf(Picture6->height()) - twipsOf(Command1->height()) -
                     twipsOf(Command3->height()) - twipsOf(Picture4->height()) - strips -
                     twipsOf(tbToolBar->height()) - twipsOf(attachments->AttachCommand->height()) -
                     2500;
        // The same sum as in buildPanel(): 8400 - 2400 - 375 = 5625 at the design height.
        forms::placeTwips(List1, twipsOf(List1->x()), twipsOf(List1->y()), twipsOf(List1->width()),
                          H - 2400 - twipsOf(Command17->height()));
    }
    // The sum can fall below zero in a low window: H = 4510 gives -45 even before AttachCommand is
    // taken off. The body then gets height 0 instead of a negative one.
    forms::placeTwips(rtfEd, twipsOf(rtfEd->x()), twipsOf(rtfEd->y()), bodyWidth,
                      std::max(0, bodyHeight));
}

// Runs from eventFilter() when the strip gets a layout request, as after a new status text, or is
// shown.
void WriteForm::fitStatusLine() {
    const int need = statusStripHeight(Label7, Picture6->width());
    // A text that needs the same height moves nothing. This also ends the round when placing the
    // strip brings another layout request.
    if (need == Picture6->height()) return;
    // The limit must be the one in arrange(), which returns at once below it; with a different
    // number here some widths would leave the strip at its old height.
    if (outerWidthTwips() >= 9400) {
        arrange();
        return;
    }
    // Narrower, the layout stays as it was but for the strip, which keeps its foot.
    const int foot = Picture6->y() + Picture6->height();
    // Grows upwards in pixels: a strip at y 480 with height 25 has its foot at 505, and when it
    // needs 40 it moves to y 465.
    Picture6->setGeometry(Picture6->x(), foot - need, Picture6->width(), need);
    Label7->setGeometry(0, 0, Picture6->width(), need);
}

void WriteForm::HScroll1_Change() {
    const int v = HScroll1->value();
    compose::setPointSize({Text14, ToText, SubjectText, rtfEd}, v);
    // load() sets the slider from this box and unload() stores the size from it, so the box has to
    // follow each change.
    Text10->setText(QString::number(v));
}

void WriteForm::insertIntoBody(const QString& text) { editor_->InsertAtCaret(text); }

void WriteForm::Command3_Click() {
    // The Cc window is unloaded first, so that it does not stay open after the compose window has
    // gone.
    if (forms::ccFormExists()) forms::ccForm()->unloadForm();
    unloadForm();
}

void WriteForm::Command11_Click() {
    // A cleared window holds a new mail: nobody has it yet.
    forgetEarlierSends();
    ToText->clear();
    SubjectText->clear();
    rtfEd->clear();
    untickBulk();
    attachments->clearAll();
    Check1->setChecked(false);
    setListBackground(Qt::white);
    forms::setColour(ToText, QPalette::Base, Qt::white);
}

void WriteForm::showHelp(const QString& text) { forms::showHoverHelp(Text14, text); }

// hot is the label under the pointer or with the focus; null puts both back to normal. Both labels
// are set on each call, so going from one to the other cannot leave two of them red.
void WriteForm::ccLabelsLook(QLabel* hot) {
    for (QLabel* l : {Label5, Label6}) {
        compose::setPointSize({l}, l == hot ? 10 : 9);
        forms::setColour(l, QPalette::WindowText, l == hot ? QColor(255, 0, 0) : QColor(Qt::black));
    }
}

// Decides from the widget alone what the pointer shows: first the table of controls with a plain
// help text, then the widgets that need more than that. A widget that matches nothing changes
// nothing, so help and list stay as they were.
void WriteForm::hoverOver(QWidget* w) {
    // What forms::hoverTarget finds is passed in unchecked, so a null target ends here.
    if (!w) return;
    // Made anew on each call because it holds the values of the member pointers; the texts are
    // only pointed to, not copied.
    const std::pair<QWidget*, const QString*> helps[] = {
        {Command1, &kCommand1Help},
        {Command3, &compose::helps::kCancel},
        {Command5, &kCommand5Help},
        {Command8, &compose::helps::kEmoticons},
        {Command11, &kCommand11Help},
        {Command13, &compose::helps::kHold},
        {Command14, &compose::helps::kRecallHeld},
        {Command15, &compose::helps::kDeleteHeld},
        {Command17, &kCommand17Help},
        {Command6, &kCommand6Help},
        {Command18, &kCommand18Help},
        {Check1, &kCheck1Help},
        {Option2, &kOption2Help},
        {attachments->AttachCommand, &kAttachHelp},
        {attachments->Command9, &compose::helps::kAddAttachment},
        {attachments->ListToggle, &compose::helps::kAttachmentList}};
    for (const auto& [control, help] : helps) {
        if (forms::within(w, control)) {
            showHelp(*help);
            // The controls in the table leave the subject list open, so Command6 and Command18 can
            // be used while it shows.
            return;
        }
    }
    if (w == Label5) {
        ccLabelsLook(Label5);
        showHelp(kLabel5Help);
    } else if (w == Label6) {
        ccLabelsLook(Label6);
        showHelp(kLabel6Help);
    } else if (Label2.contains(w)) {
        showHelp(kCheck1Help);
    } else if (forms::within(w, SubjectText)) {
        ccLabelsLook(nullptr);
        // Each move over the subject box reads the registry file again, and that load drops the
        // row selected in the list.
        List3->showAndRefill();
    } else if (forms::within(w, rtfEd)) {
        Text14->hide();
        List3->hide();
    } else if (forms::within(w, Picture3)) {
        Text14->hide();
    } else if (w == this || w == client_) {
        // The bare background ends everything a move opened: the help, the subject list and the
        // red Cc label.
        Text14->hide();
        List3->hide();
        ccLabelsLook(nullptr);
    }
}

// Watches more than it takes: only a key that acts as a click on a Cc label returns true at once.
// Other events go on to the base filter after the look at them, so the controls still get their
// clicks and typing.
bool WriteForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Picture6 &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) {
        fitStatusLine();
    } else if (event->type() == QEvent::MouseMove) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == client_) {
            // A move that a control passed on arrives here too: the control under the
            // pointer decides, not the background.
            const auto* move = static_cast<QMouseEvent*>(event);
            hoverOver(forms::hoverTarget(client_, move->position().toPoint()));
        } else {
            hoverOver(w);
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == List3->viewport()) {
        // The same press sets the registry's own flag in PickSubject(), whether or not a row is
        // selected, so the two flags agree.
        Text2->setText(u"1"_s);
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Releases on the other watched widgets pass both tests without effect.
        if (watched == Label5) Label5_Click();
        if (watched == Label6) Label6_Click();
    } else if ((watched == Label5 || watched == Label6) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad, so both are needed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            watched == Label5 ? Label5_Click() : Label6_Click();
            // The key is used up here and does not go on to the label and its parents.
            return true;
        }
    } else if ((watched == Label5 || watched == Label6) && event->type() == QEvent::FocusIn) {
        // The focused choice looks and explains itself as under the pointer.
        hoverOver(static_cast<QWidget*>(watched));
    } else if ((watched == Label5 || watched == Label6) && event->type() == QEvent::FocusOut) {
        // Qt sends FocusOut to the old label before FocusIn to the new one, so Tab from Label5 to
        // Label6 ends with Label6 red.
        ccLabelsLook(nullptr);
    }
    return forms::Form::eventFilter(watched, event);
}

// Mouse tracking, set in the constructor, brings moves here with no button held. A move that a
// child passed on also arrives, so the widget under the pointer is looked up and not taken to be
// the window itself.
void WriteForm::mouseMoveEvent(QMouseEvent* event) {
    hoverOver(forms::hoverTarget(this, event->position().toPoint()));
    forms::Form::mouseMoveEvent(event);
}
