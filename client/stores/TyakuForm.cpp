#include "TyakuForm.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <cmath>

#include "EditorMenus.h"
#include "HelpForm.h"
#include "ListLook.h"
#include "OpenForm.h"
#include "Settings.h"
#include "StoreList.h"
#include "WindowLinks.h"
#include "forms/AccessibleNames.h"
#include "forms/HoverHelp.h"
#include "forms/KeyboardWay.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace {

namespace keys = settings::keys;

// Client area as designed, and the outer size that goes with it.
constexpr int kClientWidthTwips = 9345;
constexpr int kClientHeightTwips = 7380;
constexpr int kDesignOuterWidthTwips = 9465;
constexpr int kDesignOuterHeightTwips = 8070;

// The hover-help box: over the body when the main window's 説明表示 is ticked, far
// above the window otherwise, where its texts change unseen.
constexpr forms::HoverHelpPlace kHelp{1800, 4600, -40000, 5535, 2655};

constexpr int kStatusBarHeight = 375;

forms::FormSlot<TyakuForm>& slot() {
    static forms::FormSlot<TyakuForm> s;
    return s;
}

int px(double twips) { return std::max(0, int(std::lround(twips / forms::kTwipsPerPixel))); }

using forms::placedButton;
using forms::placedLabel;

// A font switch of newini.ini: "True" or "False", or a number (anything but 0 is on).
// Any other text, the marker of a missing value among them, gives nothing.
std::optional<bool> fontSwitch(const QString& value) {
    const QString v = text::trimBlanks(value);
    if (v.compare(u"True"_s, Qt::CaseInsensitive) == 0) return true;
    if (v.compare(u"False"_s, Qt::CaseInsensitive) == 0) return false;
    bool isNumber = false;
    const double n = v.toDouble(&isNumber);
    if (isNumber && std::isfinite(n)) return n != 0;
    return std::nullopt;
}

// The font size of newini.ini: the number the value begins with (after blanks), when
// it is one a font can have; "GetPPSErr" begins with none.
std::optional<double> fontPoints(const QString& value) {
    qsizetype i = 0;
    while (i < value.size() && value[i] == u' ') ++i;
    qsizetype end = i;
    bool point = false;
    while (end < value.size() && (value[end].isDigit() || (value[end] == u'.' && !point))) {
        if (value[end] == u'.') point = true;
        ++end;
    }
    bool ok = false;
    const double n = value.mid(i, end - i).toDouble(&ok);
    if (!ok || n <= 0 || n > 1638) return std::nullopt;
    return n;
}

}  // namespace

namespace forms {
TyakuForm* tyakuForm() { return slot().get(); }
bool tyakuFormExists() { return slot().exists(); }
}  // namespace forms

namespace stores {
void linkListWindow() {
    client::ListWindowLink link;
    link.showStore = [](std::int16_t selector) {
        if (const StoreInfo* store = storeForSelector(selector))
            forms::tyakuForm()->ShowStoreList(store->store);
    };
    client::setListWindow(std::move(link));
}
}  // namespace stores

TyakuForm::TyakuForm() {
    setObjectName(u"TyakuForm"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(forms::twipsToPx(kClientWidthTwips), forms::twipsToPx(kClientHeightTwips));

    menuBar_ = new QMenuBar(this);
    client_ = new QWidget(this);
    client_->setObjectName(u"client"_s);
    storeList_ = new StoreList(this);

    buildMenus();
    buildToolbar();
    buildActionStrip();
    buildReadingArea();
    watchPointer();

    connect(Text2, &QLineEdit::textChanged, this, &TyakuForm::Text2_Change);
    connect(MailListView, &QTreeView::clicked, this, [this] { ShowSelectedMail(); });
    connect(Command1, &QPushButton::clicked, this, &TyakuForm::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, [this] { DeleteSelectedMail(); });
    connect(Command6, &QPushButton::clicked, this, [this] { DeleteAllMail(); });
    connect(Command4, &QPushButton::clicked, this, [this] { AddSenderToAddressBook(); });
    connect(Command5, &QPushButton::clicked, this, [this] { ReplyToShownMail(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command11, &QPushButton::clicked, this, [this] { ShowInVerticalViewer(); });
    connect(Command12, &QPushButton::clicked, this, [this] { ChooseBodyFont(); });
    connect(Command2, &QPushButton::clicked, this, [this] { QuickSaveAsText(); });
    connect(Command8, &QPushButton::clicked, this, [] { forms::showInFront(forms::openForm()); });
}

void TyakuForm::buildMenus() {
    auto entry = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        actions_.insert(name, a);
        return a;
    };
    QMenu* mFile = menuBar_->addMenu(u"ファイル(&F)"_s);
    mFile->setObjectName(u"mFile"_s);
    entry(mFile, u"mnew"_s, u"新規作成"_s);
    entry(mFile, u"mopen"_s, u"開く"_s);
    entry(mFile, u"msave"_s, u"名前を付けて保存"_s);
    entry(mFile, u"mprint"_s, u"印刷"_s);
    mFile->addSeparator();
    entry(mFile, u"mend"_s, u"終了"_s);
    QMenu* medit = menuBar_->addMenu(u"編集(&E)"_s);
    medit->setObjectName(u"medit"_s);
    entry(medit, u"mall"_s, u"全て選択"_s);
    entry(medit, u"matamajump"_s, u"文頭へジャンプ"_s);
    entry(medit, u"mbunmatujump"_s, u"文末へジャンプ"_s);
    medit->addSeparator();
    entry(medit, u"mkensaku"_s, u"検索"_s);
    entry(medit, u"mtikan"_s, u"置換"_s);
    medit->addSeparator();
    entry(medit, u"mcut"_s, u"切り取り"_s);
    entry(medit, u"mcopy"_s, u"コピー"_s);
    entry(medit, u"mpaste"_s, u"貼付け"_s);
    QMenu* mhelp = menuBar_->addMenu(u"HELP(&H)"_s);
    mhelp->setObjectName(u"mhelp"_s);
    entry(mhelp, u"mhelp2"_s, u"取り扱い(HELP)"_s);

    // The editor's commands come with the editor; until then they are shown disabled.
    // Closing the window is this window's own.
    for (QAction* a : std::as_const(actions_)) a->setEnabled(a->objectName() == u"mend");
    connect(actions_.value(u"mend"_s), &QAction::triggered, this, [this] { unloadForm(); });
    actions_.value(u"mhelp2"_s)->setEnabled(true);
    connect(actions_.value(u"mhelp2"_s), &QAction::triggered, this,
            [] { forms::showHelpWindow(); });
}

void TyakuForm::buildToolbar() {
    Picture1 = new QWidget(client_);
    Picture1->setObjectName(u"Picture1"_s);
    forms::placeTwips(Picture1, 0, 0, 9380, 450);

    tbToolBar = editing::newEditorToolBar(Picture1);
    forms::placeTwips(tbToolBar, 0, 0, 9375, 390);
    // The keys flow around the captions that stand on the bar: eight between "文字Size"
    // and "件数", five between "件数" and "TextSave".
    constexpr int kKeyWidth = 18;  // pixels
    constexpr int kSizeCaptionTwips = 720;
    auto gap = [this](int width) {
        auto* room = new QWidget(tbToolBar);
        room->setFixedSize(std::max(0, width), 1);
        tbToolBar->addWidget(room);
    };
    gap(forms::twipsToPx(kSizeCaptionTwips));
    int n = 0;
    for (const editing::EditorKey& k : editing::editorKeys()) {
        if (n++ == 8)
            gap(forms::twipsToPx(2955 + 420) - forms::twipsToPx(kSizeCaptionTwips) - 8 * kKeyWidth);
        // The editor's commands come with the editor.
        editing::addEditorKey(tbToolBar, k, kKeyWidth, forms::twipsToPx(390));
    }

    // The captions in a smaller type where the bar is tight.
    Label1 = placedLabel(tbToolBar, u"文字Size"_s, 0, 0, kSizeCaptionTwips, 375);
    {
        QFont small = font();
        small.setPixelSize(11);
        Label1->setFont(small);
    }
    Label4 = placedLabel(tbToolBar, u"件数"_s, 2955, 60, 420, 255);
    Command2 = placedButton(tbToolBar, u"TextSave"_s, 4875, 0, 975, 340);
    forms::setColour(Command2, QPalette::Button, QColor(192, 192, 192));
    Picture3 = new QWidget(tbToolBar);
    forms::placeTwips(Picture3, 5880, 40, 2895, 255);
    forms::paintBackground(Picture3, QColor(255, 255, 255));
    Check1 = new QCheckBox(Picture3);
    forms::placeTwips(Check1, 40, 20, 255, 180);
    forms::paintBackground(Check1, QColor(255, 255, 255));
    Label3 = placedLabel(Picture3, u"返事を出した後、自動画面消去"_s, 360, 30, 2535, 255);
    forms::nameAfter(Check1, Label3);
    {
        QPalette p = Label3->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        Label3->setPalette(p);
    }
    Text2 = new QLineEdit(tbToolBar);
    Text2->setObjectName(u"Text2"_s);
    Text2->setReadOnly(true);
    Text2->setAlignment(Qt::AlignRight);
    // Wide enough for any count a store can reach (five digits).
    forms::placeTwips(Text2, 8775, 30, 600, 270);
    forms::nameAfter(Text2, Label4);
}

void TyakuForm::buildActionStrip() {
    Picture5 = new QWidget(client_);
    Picture5->setObjectName(u"Picture5"_s);
    forms::placeTwips(Picture5, 0, 360, 9375, 800);
    forms::paintBackground(Picture5, palette().color(QPalette::Window));

    Picture2 = new QWidget(Picture5);
    Picture2->setObjectName(u"Picture2"_s);
    forms::placeTwips(Picture2, 0, 0, 3000, 705);
    Command10[2] = placedButton(Picture2, u"↑↑"_s, 0, 20, 1000, 290);
    Command9 = placedButton(Picture2, u"STOP"_s, 1080, 0, 735, 640);
    Command10[3] = placedButton(Picture2, u"↓↓"_s, 1900, 0, 1000, 290);
    Command10[0] = placedButton(Picture2, u"↑"_s, 0, 360, 1000, 290);
    Command10[1] = placedButton(Picture2, u"↓"_s, 1900, 360, 1000, 290);
    // The pad scrolls under the pointer; a press would take the focus from the body.
    for (QPushButton* b : Command10) b->setFocusPolicy(Qt::NoFocus);
    Command9->setFocusPolicy(Qt::NoFocus);

    // Picture buttons: a short caption stands for the picture.
    QFont small = font();
    small.setPointSizeF(8);
    auto picture = [&](const QString& caption, int left) {
        QPushButton* b = placedButton(Picture5, caption, left, 0, 750, 750);
        b->setFont(small);
        return b;
    };
    Command3 = picture(u"削除"_s, 3000);
    Command4 = picture(u"アドレス\n登録"_s, 3720);
    Command5 = picture(u"返信"_s, 4440);
    Command11 = picture(u"縦書き"_s, 5160);
    forms::setColour(Command11, QPalette::Button, QColor(192, 192, 192));
    Command6 = picture(u"全削除"_s, 5880);
    forms::setColour(Command6, QPalette::Button, QColor(255, 0, 0));
    Command7 = picture(u"金庫へ"_s, 6600);
    forms::setColour(Command7, QPalette::Button, QColor(128, 255, 128));
    Command8 = picture(u"金庫を\n開く"_s, 7320);
    forms::setColour(Command8, QPalette::Button, QColor(128, 255, 255));
    Command12 = picture(u"フォント"_s, 8040);
}

void TyakuForm::buildReadingArea() {
    MailListView = new QTreeView(client_);
    MailListView->setAccessibleName(u"メール一覧"_s);
    MailListView->setObjectName(u"MailListView"_s);
    MailListView->setModel(storeList_);
    MailListView->setRootIsDecorated(false);
    MailListView->setItemsExpandable(false);
    MailListView->setUniformRowHeights(true);
    MailListView->setAllColumnsShowFocus(true);
    MailListView->setSelectionMode(QAbstractItemView::SingleSelection);
    MailListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    MailListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MailListView->setTextElideMode(Qt::ElideRight);
    MailListView->header()->setStretchLastSection(false);
    MailListView->header()->setSectionsMovable(false);
    forms::placeTwips(MailListView, 0, 1170, 9375, 1600);

    QFont boxFont(u"Noto Sans CJK JP"_s);
    boxFont.setPointSizeF(9.75);
    Text7 = new QLineEdit(client_);
    Text8 = new QLineEdit(client_);
    Text9 = new QLineEdit(client_);
    forms::placeTwips(Text7, 0, 2760, 4695, 375);
    forms::placeTwips(Text8, 4680, 2760, 3015, 375);
    forms::placeTwips(Text9, 7680, 2760, 1680, 375);
    for (QLineEdit* t : {Text7, Text8, Text9}) t->setFont(boxFont);
    // The three boxes stand under the list without captions of their own.
    Text7->setAccessibleName(u"件名"_s);
    Text8->setAccessibleName(u"差出人"_s);
    Text9->setAccessibleName(u"日付"_s);

    rtfEd = new QPlainTextEdit(client_);
    rtfEd->setObjectName(u"rtfEd"_s);
    rtfEd->setAccessibleName(u"本文"_s);
    QFont bodyFont(u"Noto Sans Mono CJK JP"_s);
    bodyFont.setPointSizeF(11.25);
    rtfEd->setFont(bodyFont);
    forms::placeTwips(rtfEd, 0, 3120, 9375, 3735);
    // The scroll pad's keyboard way: the body scrolls with its own keys.
    for (QPushButton* b : Command10) forms::setKeyboardWay(b, rtfEd);
    forms::setKeyboardWay(Command9, rtfEd);

    StatusBar1 = new QStatusBar(client_);
    StatusBar1->setSizeGripEnabled(true);
    forms::placeTwips(StatusBar1, 0, kClientHeightTwips - kStatusBarHeight, kClientWidthTwips,
                      kStatusBarHeight);
    Command1 = placedButton(client_, u"コピー（Subject/from/Data）"_s, 1560, 6960, 2895, 255);
    forms::setColour(Command1, QPalette::Button, QColor(192, 192, 192));
    Text6 = new QLineEdit(client_);
    Text6->setObjectName(u"Text6"_s);
    Text6->setAccessibleName(u"コピーする文字列"_s);
    forms::placeTwips(Text6, 4560, 6980, 3735, 270);

    Text4 = forms::newHoverHelpBox(client_, u"Text4"_s, kHelp);
    Text4->setAccessibleName(u"説明"_s);
    {
        QPalette p = Text4->palette();
        p.setColor(QPalette::Base, QColor(192, 255, 192));
        Text4->setPalette(p);
    }
    Text4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text4->hide();

    Text5 = new QLineEdit(client_);
    Text5->setObjectName(u"Text5"_s);
    forms::placeTwips(Text5, 10320, 960, 615, 375);
    Text5->hide();
    Text11 = new QLineEdit(client_);
    Text11->setObjectName(u"Text11"_s);
    // A body is up to 32,000 bytes, one character each at most.
    Text11->setMaxLength(stores::kBodyField.width);
    forms::placeTwips(Text11, 10320, 1320, 615, 375);
    Text11->hide();
}

void TyakuForm::load() {
    setStoredOuterSizeTwips(settings::readInt(keys::listWindowWidth),
                            settings::readInt(keys::listWindowHeight), kDesignOuterWidthTwips,
                            kDesignOuterHeightTwips);
    // A hidden window gets its resize only when shown; the columns below need the
    // list's width now.
    Form_Resize();
    forms::centreOnScreen(this);

    forms::placeHoverHelp(Text4, kHelp, forms::hoverHelpOn());

    const int closeAfterReply = settings::readInt(keys::closeListAfterReply);
    if (closeAfterReply == 1)
        Check1->setChecked(true);
    else if (closeAfterReply == 0)
        Check1->setChecked(false);

    const int listWidth = MailListView->width();
    QHeaderView* header = MailListView->header();
    header->resizeSection(StoreList::SubjectColumn, listWidth / 3);
    header->resizeSection(StoreList::FromColumn, listWidth / 3);
    header->resizeSection(StoreList::DateColumn, listWidth / 4);
    look::applyListLook(MailListView);
    look::applyCachedCellText(MailListView);

    // The resize places the body's top; its left stays.
    rtfEd->move(forms::twipsToPx(20), forms::twipsToPx(3900));

    editor_.emplace(this, rtfEd, editing::EditorWindow::List);
    editor_->headerValues = [this](editing::SaveCommand) {
        return std::array<QString, 3>{Text7->text(), Text8->text(), Text9->text()};
    };
    editing::applyEditorMenus(*editor_, menuBar_, tbToolBar);
    // The editor's current file comes back into the body; a missing or unreadable file
    // leaves the body empty without a message.
    if (!editing::EditorFilePath.isEmpty()) {
        const auto text = editing::EditorTextFile::read(editing::EditorFilePath);
        if (text.ok()) rtfEd->setPlainText(text.value());
    }
    editing::EditorModified = 0;
    rtfEd->show();
    applyBodyFont();
}

void TyakuForm::applyBodyFont() {
    // The font the body font command saved last. A value that is missing (no file, no
    // key) or that no font can take keeps the designed font, without a word: the file
    // exists only once a font was chosen.
    QFont f = rtfEd->font();
    if (const auto bold = fontSwitch(settings::readText(keys::listFontBold))) f.setBold(*bold);
    if (const auto italic = fontSwitch(settings::readText(keys::listFontItalic)))
        f.setItalic(*italic);
    if (const auto points = fontPoints(settings::readText(keys::listFontSize)))
        f.setPointSizeF(*points);
    if (const auto strike = fontSwitch(settings::readText(keys::listFontStrikeout)))
        f.setStrikeOut(*strike);
    if (const auto underline = fontSwitch(settings::readText(keys::listFontUnderline)))
        f.setUnderline(*underline);
    rtfEd->setFont(f);
}

void TyakuForm::unload() {
    (void)settings::write(keys::listWindowWidth, QString::number(outerWidthTwips()));
    (void)settings::write(keys::listWindowHeight, QString::number(outerHeightTwips()));
    (void)settings::write(keys::closeListAfterReply, Check1->isChecked() ? u"1"_s : u"0"_s);
}

void TyakuForm::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    Form_Resize();
}

void TyakuForm::changeEvent(QEvent* event) {
    forms::Form::changeEvent(event);
    // Maximising may resize the window before the window counts as maximised.
    if (event->type() == QEvent::WindowStateChange) Form_Resize();
}

void TyakuForm::Form_Resize() {
    forms::placeMenuAndClient(this, menuBar_, client_);
    const int statusHeight = forms::twipsToPx(kStatusBarHeight);
    StatusBar1->setGeometry(0, std::max(0, client_->height() - statusHeight), client_->width(),
                            statusHeight);
    const int statusLeft = forms::pxToTwips(StatusBar1->x());
    const int statusTop = forms::pxToTwips(StatusBar1->y());

    // The design's rule, in twips of the window's outer size.
    const double W = outerWidthTwips();
    const double H = outerHeightTwips();
    MailListView->resize(px(W - 130), px(H * 0.25));
    // Rows are at least a line of text high: this many at most are on screen.
    storeList_->setRowsShown(
        MailListView->height() / std::max(1, MailListView->fontMetrics().height()) + 1);
    const int L = forms::pxToTwips(MailListView->height());
    for (QLineEdit* t : {Text7, Text8, Text9}) t->move(t->x(), px(L + 1140));
    rtfEd->setGeometry(rtfEd->x(), px(L + 1480), px(W - 130), rtfEd->height());
    Text7->resize(px(W * 0.5), Text7->height());
    Text8->resize(px(W * 0.3), Text8->height());
    Text9->resize(px(W * 0.2), Text9->height());
    Text7->move(px(forms::pxToTwips(rtfEd->x()) - 15), Text7->y());
    Text8->move(px(forms::pxToTwips(Text7->width()) + forms::pxToTwips(Text7->x()) - 15),
                Text8->y());
    Text9->move(px(W * 0.3 + forms::pxToTwips(Text8->x()) - 20), Text9->y());
    const int command1Left = forms::pxToTwips(Command1->x());
    Text6->setGeometry(px(command1Left + 3000), px(statusTop + 60), px(W * 0.4), Text6->height());
    Command1->move(px(statusLeft + 1560), px(statusTop + 80));
    // A low window keeps the body's height.
    if (H > 3500) {
        rtfEd->resize(rtfEd->width(), px(H - L - forms::pxToTwips(Text7->height()) - 2080));
        if (isMaximized()) placeCopyControls(int(H) - 720, int(H) - 980);
    }
}

void TyakuForm::stage(const QString& subject, const QString& from, const QString& date,
                      const QString& body) {
    showHeaderBoxes(subject, from, date);
    rtfEd->setPlainText(body);
    Text5->clear();
    forgetShownMail();
}

void TyakuForm::showHeaderBoxes(const QString& subject, const QString& from, const QString& date) {
    const std::pair<QLineEdit*, const QString&> boxes[] = {
        {Text7, subject}, {Text8, from}, {Text9, date}};
    for (const auto& [box, text] : boxes) {
        box->setText(text);
        // setText leaves the cursor at the end, which scrolls a text longer than the box
        // to its end; a subject is read from its start.
        box->setCursorPosition(0);
    }
}

void TyakuForm::forgetShownMail() {
    shownStore.reset();
    shownRecord = 0;
}
