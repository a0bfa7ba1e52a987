/*
 * Builds and runs the reply window: address, subject, attachments and body on the left, and on the
 * right either a notice or the panel of held mails. The constructor makes the controls first, then
 * wires menus, buttons and the text editor to them; load later sets the opening state and restores
 * size and font from the settings, which unload writes back. Positions are in twips, and arrange
 * recomputes them whenever the window is resized or the held panel is shown or hidden. An event
 * filter on the controls reports that change and also drives the hover help.
 */
#include "BackForm.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>

#include "AttachmentPanel.h"
#include "ClientState.h"
#include "ComposeHelps.h"
#include "ComposeKeys.h"
#include "ComposeWindows.h"
#include "EditorCommands.h"
#include "EditorMenus.h"
#include "EditorServices.h"
#include "HelpForm.h"
#include "PointSizes.h"
#include "Settings.h"
#include "WindowLinks.h"
#include "forms/AccessibleNames.h"
#include "forms/HoverHelp.h"
#include "forms/Placement.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

// Outer size in twips, used for a new window and handed over beside the stored size when the
// settings are read.
constexpr int kDesignWidth = 9375;
constexpr int kDesignHeight = 7200;

constexpr forms::HoverHelpPlace kHelp{1080, 2600, -4000, 4575, 2775};

// Two heights for the held panel Picture5; the width below belongs to its list and also fixes how
// far from the right edge the panel stands.
constexpr int kListLarge = 6200;
constexpr int kListSmall = 1750;
constexpr int kListWidth = 2055;
// Between the attachment row and a shown held list.
constexpr int kPanelGap = 60;

const QColor kBackground(224, 224, 224);

const QString kAttachHelp = u"各種ファイルを添付して送信できます。"_s;
const QString kCommand7Help = u"下書きの操作をします。"_s;
const QString kCommand2Help = u"送信して来た相手にメールを返信します。"_s;

// A local static is made on first use, so the slot does not depend on the order in which source
// files initialise their globals.
forms::FormSlot<BackForm>& slot() {
    static forms::FormSlot<BackForm> s;
    return s;
}

int twipsOf(int px) { return forms::pxToTwips(px); }

}  // namespace

namespace forms {
BackForm* backForm() { return slot().get(); }
bool backFormExists() { return slot().exists(); }
}  // namespace forms

// The order matters: the menus connect buttons that buildControls makes, the editor needs rtfEd,
// and the search for the exit entry needs the editor menus. Resizing leads to arrange, which uses
// nearly all of these controls without checking them.
BackForm::BackForm() {
    setObjectName(u"BackForm"_s);
    setWindowTitle(u"返事を書く　（フォームのストレッチ、最大化が可能です）"_s);
    setWindowFlags(Qt::Window);
    setMouseTracking(true);
    forms::paintBackground(this, kBackground);

    menuBar_ = new QMenuBar(this);
    client_ = forms::newClientArea(this);
    forms::paintBackground(client_, kBackground);

    buildControls();
    buildMenus();
    connectControls();
    editing::addEditorMenus(menuBar_, editing::EditorWindow::Reply);
    editor_ = std::make_unique<editing::EditorCommands>(this, rtfEd, editing::EditorWindow::Reply);
    // Subject, recipient and date are read when the editor asks, not now, so they are the values
    // at that moment. The command is ignored: each kind of save gets the same three in this order.
    editor_->headerValues = [this](editing::SaveCommand) {
        const QString date = client::state().dateText();
        return std::array<QString, 3>{SubjectText->text(), ToText->text(), date};
    };
    editing::applyEditorMenus(*editor_, menuBar_, tbToolBar);
    // The reply window's exit ends the whole program at once, asking only while a
    // send runs.
    QAction* mend = menuBar_->findChild<QAction*>(u"mend"_s);
    // Comes after applyEditorMenus, so that this enabling has the last word on the entry here.
    mend->setEnabled(true);
    connect(mend, &QAction::triggered, this, [] {
        if (compose::mayEndProgram()) platform::endProgramNow();
    });
    setOuterSizeTwips(kDesignWidth, kDesignHeight);
}

BackForm::~BackForm() = default;

// Coordinates are twips within each control's own parent, and widths set here for the text boxes,
// body and attachment strip are only starting values that arrange replaces. Among siblings Qt
// draws later ones on top, so the order of creation also decides what covers what.
void BackForm::buildControls() {
    auto button = [](QWidget* parent, const QString& name, const QString& caption, int l, int t,
                     int w, int h) {
        QPushButton* b = forms::placedButton(parent, caption, l, t, w, h);
        b->setObjectName(name);
        return b;
    };
    auto label = [](QWidget* parent, const QString& name, const QString& caption, int l, int t,
                    int w, int h) {
        QLabel* l2 = forms::placedLabel(parent, caption, l, t, w, h);
        l2->setObjectName(name);
        return l2;
    };

    Picture1 = new QFrame(client_);
    Picture1->setObjectName(u"Picture1_1"_s);
    forms::placeTwips(Picture1, 0, 0, 6735, 450);
    tbToolBar = editing::addEditorToolBar(Picture1, editing::EditorWindow::Reply, 18,
                                          forms::twipsToPx(375));
    forms::placeTwips(tbToolBar, 0, 0, 4200, 375);
    Command12 = button(Picture1, u"Command12"_s, u"HELP"_s, 4200, 0, 1300, 375);

    Command2 = button(client_, u"Command2"_s, u"送信"_s, 0, 480, 2535, 345);
    forms::setColour(Command2, QPalette::Button, QColor(128, 128, 255));
    Command3 = button(client_, u"Command3"_s, u"    送信中止"_s, 2520, 480, 1335, 345);
    forms::setColour(Command3, QPalette::Button, QColor(255, 0, 0));
    Command1 = button(client_, u"Command1"_s, u"    絵文字"_s, 3880, 480, 1395, 345);
    Command7 = button(client_, u"Command7"_s, u"下書き"_s, 5280, 480, 1440, 375);

    Label1_2 = label(client_, u"Label1_2"_s, u"文字Size"_s, 120, 945, 840, 270);
    Text10 = new QLineEdit(QString::number(compose::kSmallestPoints), client_);
    Text10->setObjectName(u"Text10"_s);
    Text10->setReadOnly(true);
    forms::placeTwips(Text10, 960, 885, 375, 270);
    HScroll1 = new QScrollBar(Qt::Horizontal, client_);
    HScroll1->setObjectName(u"HScroll1"_s);
    HScroll1->setRange(compose::kSmallestPoints, compose::kLargestPoints);
    // HScroll1_Change is not connected yet, so this changes no font; load applies the stored size
    // later.
    HScroll1->setValue(compose::kSmallestPoints);
    forms::placeTwips(HScroll1, 1440, 900, 5265, 270);
    compose::sizeKeys(HScroll1, Text10);
    // One caption stands for the slider and the box that shows its value.
    forms::nameAfter(HScroll1, Label1_2);
    forms::nameAfter(Text10, Label1_2);

    // Caption and top edge of each strip; the boxes created below use the same tops, 1200, 1560
    // and 1920, to line up with them.
    const std::pair<const char16_t*, int> strips[] = {
        {u"宛先", 1200}, {u"題名", 1560}, {u"添付File", 1920}};
    QList<QLabel*> stripCaptions;
    for (int i = 0; i < 3; ++i) {
        auto* strip = new QFrame(client_);
        strip->setObjectName(u"Picture2_%1"_s.arg(i));
        forms::placeTwips(strip, 0, strips[i].second, 1095, 300);
        stripCaptions << label(strip, u"Label2_%1"_s.arg(i), QString::fromUtf16(strips[i].first),
                               60, 0, 1035, 300);
        Picture2 << strip;
    }
    ToText = new QLineEdit(client_);
    ToText->setObjectName(u"ToText"_s);
    forms::placeTwips(ToText, 1080, 1200, 5640, 300);
    SubjectText = new QLineEdit(client_);
    SubjectText->setObjectName(u"SubjectText"_s);
    forms::placeTwips(SubjectText, 1100, 1560, 5640, 300);
    // client_ is given twice: it holds the strip and also List2, which can therefore lie over the
    // body instead of being cut off at the strip.
    attachments = new AttachmentPanel(AttachmentPanel::Host::Reply, client_, client_);
    attachments->setObjectName(u"attachments"_s);
    forms::placeTwips(attachments, 1100, 1920, 5620, 300);
    forms::nameAfter(ToText, stripCaptions[0]);
    forms::nameAfter(SubjectText, stripCaptions[1]);
    forms::nameAfter(attachments->AttachText, stripCaptions[2]);

    rtfEd = new QPlainTextEdit(client_);
    rtfEd->setObjectName(u"rtfEd"_s);
    rtfEd->setAccessibleName(u"本文"_s);
    forms::placeTwips(rtfEd, 0, 2280, 6735, 4215);
    QFont bodyFont = rtfEd->font();
    bodyFont.setPointSizeF(11.25);
    rtfEd->setFont(bodyFont);
    forms::placeTwips(attachments->List2, 3900, 2280, 2800, 1500);
    // rtfEd was created after List2 and would otherwise cover it.
    attachments->List2->raise();

    Text3 = forms::newHoverHelpBox(client_, u"Text3"_s, kHelp);
    Text3->setAccessibleName(u"説明"_s);
    forms::setColour(Text3, QPalette::Base, QColor(192, 255, 192));

    // The draft buttons' box overlaps the right end of the size slider and the address rows. It is
    // created after them, so it lies on top when Command7 opens it.
    Picture6 = new QFrame(client_);
    Picture6->setObjectName(u"Picture6"_s);
    forms::paintBackground(Picture6, kBackground);
    forms::placeTwips(Picture6, 5280, 840, 1455, 1335);
    Command13 = button(Picture6, u"Command13"_s, u"保存"_s, 60, 60, 1335, 375);
    Command14 = button(Picture6, u"Command14"_s, u"呼出"_s, 60, 480, 1335, 375);
    Command15 = button(Picture6, u"Command15"_s, u"削除"_s, 60, 900, 1335, 375);

    // Picture3, the notice, and Picture5, the held panel, share the place at the right edge: where
    // one is shown, the other is hidden.
    Picture3 = new QFrame(client_);
    Picture3->setObjectName(u"Picture3"_s);
    forms::paintBackground(Picture3, Qt::white);
    forms::placeTwips(Picture3, 6940, 120, 2175, 735);
    Label3 = label(Picture3, u"Label3"_s, u"ここに「保留」のメールリストが表示されます"_s, 60, 60,
                   2055, 615);
    Label3->setWordWrap(true);

    Picture5 = new QFrame(client_);
    Picture5->setObjectName(u"Picture5"_s);
    forms::paintBackground(Picture5, kBackground);
    forms::placeTwips(Picture5, 6840, 40, 2350, 5475);
    Command18 = button(Picture5, u"Command18"_s, u"画面大"_s, 120, 60, 700, 345);
    Command17 = button(Picture5, u"Command17"_s, u"画面小"_s, 820, 60, 700, 345);
    Command16 = button(Picture5, u"Command16"_s, u"消去"_s, 1520, 60, 655, 345);
    Label4_0 = label(Picture5, u"Label4_0"_s, u"保留メール"_s, 120, 540, 1100, 300);
    Label4_1 = label(Picture5, u"Label4_1"_s, u"件数"_s, 1220, 540, 480, 300);
    Text1 = new QLineEdit(Picture5);
    Text1->setObjectName(u"Text1"_s);
    Text1->setReadOnly(true);
    // Only displays the count, so neither a click nor Tab stops here; it is also left out of the
    // tab chain below.
    Text1->setFocusPolicy(Qt::NoFocus);
    forms::placeTwips(Text1, 1700, 540, 600, 300);
    forms::nameAfter(Text1, Label4_1);
    List1 = new QListWidget(Picture5);
    List1->setObjectName(u"List1"_s);
    forms::nameAfter(List1, Label4_0);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    forms::placeTwips(List1, 120, 960, kListWidth, 4350);

    Text2 = new QLineEdit(client_);
    Text2->setObjectName(u"Text2"_s);
    Text2->hide();
    Text4 = new QLineEdit(client_);
    Text4->setObjectName(u"Text4"_s);
    Text4->hide();

    // Tab goes through the window from the top down, left to right on each row, and
    // then through the held list on the right.
    compose::chainTabOrder(
        QList<QWidget*>{Command12, Command2, Command3, Command1, Command7, Text10, HScroll1,
                        Command13, Command14, Command15, ToText, SubjectText} +
        attachments->tabOrder() + QList<QWidget*>{rtfEd, Command18, Command17, Command16, List1});
}

// The send, stop and held-mail entries call the same handlers as the buttons, so both ways behave
// alike. The object names given by entry are what action searches for. The emoticon and help
// buttons are connected here too, not in connectControls.
void BackForm::buildMenus() {
    auto entry = [](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    QMenu* mmain = menuBar_->addMenu(u"Main(&M)"_s);
    connect(entry(mmain, u"msoshin"_s, u"送信"_s), &QAction::triggered, this,
            &BackForm::Command2_Click);
    connect(entry(mmain, u"mstop"_s, u"送信中止"_s), &QAction::triggered, this,
            &BackForm::Command3_Click);
    QMenu* msub = menuBar_->addMenu(u"Sub(&S)"_s);
    connect(entry(msub, u"mnukao"_s, u"顔・絵文字"_s), &QAction::triggered, this,
            [] { compose::showEmoticonPalette(); });
    connect(Command1, &QPushButton::clicked, this, [] { compose::showEmoticonPalette(); });
    msub->addSeparator();
    connect(entry(msub, u"mnuato"_s, u"後で送信"_s), &QAction::triggered, this,
            &BackForm::Command13_Click);
    connect(entry(msub, u"mnuhoryu"_s, u"保留分呼出"_s), &QAction::triggered, this,
            &BackForm::Command14_Click);
    connect(entry(msub, u"mnusakujyo"_s, u"保留分削除"_s), &QAction::triggered, this,
            &BackForm::Command15_Click);
    msub->addSeparator();
    // The size buttons sit inside Picture5, but these entries can be chosen while it is hidden, so
    // they show it first. The height must come last: showing the panel runs arrange, which in a
    // window over 3500 twips tall sets its height to H - 1200 and would undo the choice.
    connect(entry(msub, u"mnudai"_s, u"画面大"_s), &QAction::triggered, this, [this] {
        Picture5->show();
        Picture3->hide();
        Command18_Click();
    });
    connect(entry(msub, u"mnusyou"_s, u"画面小"_s), &QAction::triggered, this, [this] {
        Picture5->show();
        Picture3->hide();
        Command17_Click();
    });
    connect(entry(msub, u"mnukesu"_s, u"消去"_s), &QAction::triggered, this,
            &BackForm::Command16_Click);
    connect(Command12, &QPushButton::clicked, this, [] { forms::showHelpWindow(); });
}

// Searches the submenus too, and gives null when no entry has that name.
QAction* BackForm::action(const QString& name) const { return menuBar_->findChild<QAction*>(name); }

void BackForm::connectControls() {
    connect(Command2, &QPushButton::clicked, this, &BackForm::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &BackForm::Command3_Click);
    connect(Command7, &QPushButton::clicked, this, &BackForm::Command7_Click);
    connect(Command13, &QPushButton::clicked, this, &BackForm::Command13_Click);
    connect(Command14, &QPushButton::clicked, this, &BackForm::Command14_Click);
    connect(Command15, &QPushButton::clicked, this, &BackForm::Command15_Click);
    connect(Command16, &QPushButton::clicked, this, &BackForm::Command16_Click);
    connect(Command17, &QPushButton::clicked, this, &BackForm::Command17_Click);
    connect(Command18, &QPushButton::clicked, this, &BackForm::Command18_Click);
    // The lambda drops the clicked item that the signal passes, since List1_Click takes no
    // argument.
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(HScroll1, &QScrollBar::valueChanged, this, &BackForm::HScroll1_Change);
    // The attachment row makes room for the held list while the list is shown.
    Picture5->installEventFilter(this);

    // The body appears twice because a text edit receives mouse moves on its viewport, not on
    // itself.
    const QList<QWidget*> watched{client_,
                                  rtfEd,
                                  rtfEd->viewport(),
                                  Command1,
                                  Command2,
                                  Command3,
                                  Command7,
                                  Command13,
                                  Command14,
                                  Command15,
                                  attachments->AttachCommand,
                                  attachments->Command9,
                                  attachments->Command10,
                                  attachments->ListToggle};
    for (QWidget* w : watched) {
        // Without tracking, Qt reports moves only while a mouse button is held, and hovering would
        // show no help.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// Sets the window's opening state but leaves subject, recipient, body and attachments as they are;
// fillReply supplies the texts.
void BackForm::load() {
    Picture6->hide();
    Text3->hide();
    Picture5->hide();
    Picture3->show();
    // Undoes a small panel chosen earlier; only the height changes.
    forms::placeTwips(Picture5, twipsOf(Picture5->x()), twipsOf(Picture5->y()),
                      twipsOf(Picture5->width()), kListLarge);
    attachments->resetForLoad();
    // A stored size the slider cannot take (a missing key reads 0) keeps the slider's 8.
    const int size = settings::readInt(settings::keys::replyFontSize);
    const int shown = compose::sliderPoints(size, compose::kSmallestPoints);
    // Written directly as well as through HScroll1_Change, because the slider emits valueChanged
    // only when its value really changes: a stored size equal to the current one would not call
    // the handler.
    Text10->setText(QString::number(shown));
    HScroll1->setValue(shown);
    setStoredOuterSizeTwips(settings::readInt(settings::keys::replyWindowWidth),
                            settings::readInt(settings::keys::replyWindowHeight), kDesignWidth,
                            kDesignHeight);
    forms::placeHoverHelp(Text3, kHelp, forms::hoverHelpOn());
    // The window opens with the caret in its first box.
    ToText->setFocus();
}

// Keeps the font size shown and the outer size for the next load. The result of each write is
// discarded, so a failed one does not hold up the closing.
void BackForm::unload() {
    (void)settings::write(settings::keys::replyFontSize, Text10->text());
    (void)settings::write(settings::keys::replyWindowWidth, QString::number(outerWidthTwips()));
    (void)settings::write(settings::keys::replyWindowHeight, QString::number(outerHeightTwips()));
}

// The client area is placed before its contents, whose coordinates are relative to it.
void BackForm::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    forms::placeMenuAndClient(this, menuBar_, client_);
    arrange();
}

// Fits the contents to the outer size. At 9375 by 7200 the body becomes 9245 wide, the address and
// subject boxes 5625, and the right-hand panels start at 9375 - 2055 - 420 = 6900. Results can
// differ slightly, since positions are read back from whole pixels.
void BackForm::arrange() {
    const int W = outerWidthTwips();
    const int H = outerHeightTwips();
    // Keeps position and height; a width that would turn negative in a very narrow window becomes
    // 0.
    auto setWidth = [](QWidget* w, int width) {
        forms::placeTwips(w, twipsOf(w->x()), twipsOf(w->y()), std::max(0, width),
                          twipsOf(w->height()));
    };
    setWidth(rtfEd, W - 130);
    setWidth(ToText, W * 6 / 10);
    setWidth(SubjectText, W * 6 / 10);
    // The strip holds its four buttons and the attachment text, which takes the rest; a
    // shown held list keeps it to the room left of the list, so that it stays whole.
    const int panelLeft = H > 3500 ? W - kListWidth - 420 : twipsOf(Picture5->x());
    // At W = 9375 the second term is 3281 + 3500 = 6781, so the strip's preferred 8095 wins; the
    // second takes over only in windows wider than about 13100.
    int attachWidth = std::max(twipsOf(attachments->sizeHint().width()), W * 35 / 100 + 3500);
    // With the list shown, the 8095 above shrinks to 6900 - 60 - 1100 = 5740, but never below the
    // strip's minimum of 5095. isHidden is asked instead of isVisible, which is false for a child
    // as long as the window itself is not on screen.
    if (!Picture5->isHidden())
        attachWidth =
            std::max(twipsOf(attachments->minimumSizeHint().width()),
                     std::min(attachWidth, panelLeft - kPanelGap - twipsOf(attachments->x())));
    setWidth(attachments, attachWidth);
    // A window this low has only its widths adjusted; the heights and the place of the right-hand
    // panels stay as they were.
    if (H <= 3500) return;
    // For H = 7200: 7200 - 450 - 3 * 300 - 2000 = 3850, the 2000 covering the other rows and the
    // window's frame and menu.
    const int bodyHeight = H - twipsOf(Picture1->height()) - twipsOf(ToText->height()) -
                           twipsOf(SubjectText->height()) - twipsOf(attachments->height()) - 2000;
    forms::placeTwips(rtfEd, twipsOf(rtfEd->x()), twipsOf(rtfEd->y()), twipsOf(rtfEd->width()),
                      std::max(0, bodyHeight));
    forms::placeTwips(Picture3, panelLeft, twipsOf(Picture3->y()), twipsOf(Picture3->width()),
                      twipsOf(Picture3->height()));
    forms::placeTwips(Picture5, panelLeft, twipsOf(Picture5->y()), twipsOf(Picture5->width()),
                      H - 1200);
    // The list ends 1100 short of the panel's height, leaving room for the buttons and the count
    // above it: 4900 in a panel of 6000.
    forms::placeTwips(List1, twipsOf(List1->x()), twipsOf(List1->y()), twipsOf(List1->width()),
                      std::max(0, H - 1200 - 1100));
}

// Runs for slider moves by the user and by load alike, so the three text boxes and the number
// shown stay in step.
void BackForm::HScroll1_Change() {
    const int v = HScroll1->value();
    compose::setPointSize({ToText, SubjectText, rtfEd}, v);
    Text10->setText(QString::number(v));
}

void BackForm::Command3_Click() { unloadForm(); }

// Replaces the three texts but not the attachments. setPlainText also clears the body's undo
// history, so undo cannot bring back the text of the mail before.
void BackForm::fillReply(const QString& subject, const QString& to, const QString& body) {
    retry_.forget();
    SubjectText->setText(subject);
    ToText->setText(to);
    rtfEd->setPlainText(body);
}

// Goes through the editor, so the text lands at the caret and the rest of the body stays.
void BackForm::insertIntoBody(const QString& text) { editor_->InsertAtCaret(text); }

// Toggles by the box's own hidden flag, so each click reverses the last one.
void BackForm::Command7_Click() { Picture6->setVisible(Picture6->isHidden()); }

void BackForm::Command16_Click() {
    // Hiding reaches eventFilter, where arrange gives the attachment strip back the width it had
    // yielded to the list.
    Picture5->hide();
    Picture3->show();
}

// This height lasts until arrange next runs in a window over 3500 twips tall, for example on a
// resize, which stretches the panel to H - 1200 again.
void BackForm::Command17_Click() {
    forms::placeTwips(Picture5, twipsOf(Picture5->x()), twipsOf(Picture5->y()),
                      twipsOf(Picture5->width()), kListSmall);
}

void BackForm::Command18_Click() {
    forms::placeTwips(Picture5, twipsOf(Picture5->x()), twipsOf(Picture5->y()),
                      twipsOf(Picture5->width()), kListLarge);
}

// Finds the first control in the table that w belongs to and shows its text. Over the window's
// background or the body the help is hidden; over other widgets, such as the address box, it stays
// as it was.
void BackForm::hoverOver(QWidget* w) {
    if (!w) return;
    const std::pair<QWidget*, const QString*> helps[] = {
        {attachments->AttachCommand, &kAttachHelp},
        {Command7, &kCommand7Help},
        {Command1, &compose::helps::kEmoticons},
        {attachments->Command10, &compose::helps::kRecallHeld},
        {Command13, &compose::helps::kHold},
        {Command14, &compose::helps::kRecallHeld},
        {Command15, &compose::helps::kDeleteHeld},
        {Command2, &kCommand2Help},
        {Command3, &compose::helps::kCancel},
        {attachments->ListToggle, &compose::helps::kAttachmentList},
        {attachments->Command9, &compose::helps::kAddAttachment}};
    for (const auto& [control, help] : helps) {
        if (forms::within(w, control)) {
            forms::showHoverHelp(Text3, *help);
            return;
        }
    }
    if (w == this || w == client_ || forms::within(w, rtfEd)) Text3->hide();
}

bool BackForm::eventFilter(QObject* watched, QEvent* event) {
    // The ToParent events tell of the panel's own show or hide even while the window is not on
    // screen, which is how load sets it up. arrange moves the panel but never shows or hides it,
    // so this does not call itself again.
    if (watched == Picture5 &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        arrange();
    } else if (event->type() == QEvent::MouseMove) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A move reported by the client area is first resolved to the widget at that point; other
        // watched widgets stand for themselves.
        if (w == client_) {
            const auto* move = static_cast<QMouseEvent*>(event);
            hoverOver(forms::hoverTarget(client_, move->position().toPoint()));
        } else {
            hoverOver(w);
        }
    }
    // The event is only observed here; the base class decides whether it goes on to the widget.
    return forms::Form::eventFilter(watched, event);
}
