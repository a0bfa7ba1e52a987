#include "MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

#include "BrowserView.h"
#include "ComposeWindows.h"
#include "ListLook.h"
#include "TyakuForm.h"
#include "WindowLinks.h"
#include "forms/AccessibleNames.h"
#include "forms/KeyboardWay.h"
#include "forms/Pictures.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "paths/ProgramFolder.h"

namespace {

forms::FormSlot<MainForm>& slot() {
    static forms::FormSlot<MainForm> s;
    return s;
}

QLabel* label(QWidget* parent, const QString& text, const QColor& colour, int left, int top,
              int width, int height) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    forms::placeTwips(l, left, top, width, height);
    return l;
}

// The program's type a size smaller, for captions in tight places.
QFont compactFont() {
    QFont f = QApplication::font();
    f.setPixelSize(11);
    return f;
}

QLineEdit* countBox(QWidget* parent, int left, int top, int width = 375, int height = 270) {
    auto* t = new QLineEdit(parent);
    t->setAlignment(Qt::AlignRight);
    t->setReadOnly(true);
    t->setFrame(true);
    forms::placeTwips(t, left, top, width, height);
    return t;
}

QPushButton* hiddenButton(QWidget* parent, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->hide();
    return b;
}

QIcon toolbarIcon(const QString& key) {
    return forms::pngIcon(paths::programDir() + QStringLiteral("/icons/") + key +
                          QStringLiteral(".png"));
}

}  // namespace

namespace forms {
MainForm* mainForm() { return slot().get(); }
bool mainFormExists() { return slot().exists(); }
}  // namespace forms

MainForm::MainForm() {
    // The windows below reach this one, and the compose windows, through their links
    // from now on.
    client::MainWindowLink link;
    link.recountStores = [this] { RefreshStoreCounts(); };
    link.setSentCount = [this](int count) { Text4->setText(QString::number(count)); };
    link.hoverHelpSwitch = [this] { return Check1->isChecked(); };
    link.holdOffReceiving = [this] { beginStoreOperation(); };
    link.resumeReceiving = [this] { endStoreOperation(); };
    link.deferUntilSessionEnds = [this](std::function<void()> change) {
        return putOffUntilSessionEnds(std::move(change));
    };
    client::setMainWindow(this, std::move(link));
    compose::linkComposeWindows();
    stores::linkListWindow();
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tovaro　Ver 1.30"));
    setWindowIcon(forms::pngIcon(paths::programDir() + QStringLiteral("/icons/app.png")));
    // A fixed window without a maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The window is its menu bar over the fixed client area: it cannot be resized,
    // and a window manager's frame comes on top, as with any window.
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setFixedSize(forms::twipsToPx(7755), forms::twipsToPx(5475));
    forms::paintBackground(client_, QColor(0, 64, 0));
    layout->addWidget(client_);

    buildClientArea();
    buildToolbars();
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);

    buildMenus();
    connectCommands();
    connectWindowCommands();
    connect(Timer2, &QTimer::timeout, this, &MainForm::Timer2_Timer);
    connect(Command7, &QPushButton::clicked, this, &MainForm::Command7_Click);
    connect(Command5, &QPushButton::clicked, this, &MainForm::openHomePage);
}

void MainForm::buildClientArea() {
    QWidget* c = client_;
    const QColor grey(192, 192, 192);
    const QColor white(255, 255, 255);

    // Top strip with the main toolbar, the memory list and the home-page button.
    Picture1 = new QWidget(c);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    forms::placeTwips(Picture1, 0, 0, 7785, 930);
    forms::paintBackground(Picture1, grey);
    List1 = new QListWidget(Picture1);
    // Named as the menu that shows it.
    List1->setAccessibleName(QStringLiteral("メモリ情報"));
    forms::hideRowsWithList(List1);
    forms::placeTwips(List1, 4080, 0, 3375, 960);
    // Three rows fill the list: a scroll bar would hide the third (the rows fit their
    // width by themselves, see Timer2_Timer).
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setUniformItemSizes(true);
    {
        QPalette p = List1->palette();
        p.setColor(QPalette::Text, QColor(0, 0, 255));
        p.setColor(QPalette::Base, QColor(255, 224, 192));
        List1->setPalette(p);
    }
    // The button is narrow: its caption stands on two lines, as designed.
    Command5 = new QPushButton(QStringLiteral("H\nP"), Picture1);
    forms::placeTwips(Command5, 7440, 0, 255, 855);
    {
        QFont f(QStringLiteral("Book Antiqua"));
        f.setPointSizeF(11.25);
        f.setBold(true);
        Command5->setFont(f);
    }

    // Left panel: the store counters, the second toolbar and the hover-help switch.
    Picture3 = new QWidget(c);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    forms::placeTwips(Picture3, 0, 960, 1815, 3585);
    forms::paintBackground(Picture3, grey);
    QLabel* received =
        label(Picture3, QStringLiteral("着信件数"), QColor(0, 0, 255), 120, 150, 1080, 240);
    QLabel* sent =
        label(Picture3, QStringLiteral("送信件数"), QColor(0, 64, 0), 120, 570, 1080, 240);
    QLabel* vip = label(Picture3, QStringLiteral("VIP件数"), QColor(64, 0, 0), 120, 990, 1080, 240);
    // The count boxes hold any count a store can reach (five digits).
    Text3 = countBox(Picture3, 870, 120, 690);
    Text4 = countBox(Picture3, 870, 540, 690);
    Text15 = countBox(Picture3, 870, 960, 690);
    forms::nameAfter(Text3, received);
    forms::nameAfter(Text4, sent);
    forms::nameAfter(Text15, vip);
    label(Picture3, QStringLiteral("累"), QColor(255, 0, 0), 1620, 330, 180, 240);
    label(Picture3, QStringLiteral("積"), QColor(255, 0, 0), 1620, 750, 180, 240);
    Check1 = new QCheckBox(Picture3);
    forms::placeTwips(Check1, 120, 2040, 255, 255);
    forms::nameAfter(Check1,
                     label(Picture3, QStringLiteral("説明表示"), white, 420, 2040, 1200, 255));
    Command6 = new QPushButton(QStringLiteral("VIP受信用フラッシュ"), Picture3);
    forms::placeTwips(Command6, 0, 3275, 1815, 255);
    Command6->setFont(compactFont());
    forms::paintBackground(Command6, grey);

    // The picture area: the still picture, or the browser with its own count bar.
    Image1 = new QLabel(c);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    forms::placeTwips(Image1, 1800, 960, 6015, 4500);
    Image1->installEventFilter(this);
    Picture5 = new QWidget(c);
    Picture5->setObjectName(QStringLiteral("Picture5"));
    // Beside the left panel, not over it: the panel's captions stay in view.
    forms::placeTwips(Picture5, 1815, 930, 6210, 4560);
    WebBrowser1 = new BrowserView(Picture5);
    forms::placeTwips(WebBrowser1, 0, 0, 6210, 4815);
    Picture2 = new QWidget(Picture5);
    forms::placeTwips(Picture2, 0, 0, 4215, 375);
    forms::paintBackground(Picture2, grey);

    // The counts of the last receive session, over each view; beside the left panel, as
    // the browser's bar is, not over the top of its red "累".
    Picture4 = new QWidget(c);
    forms::placeTwips(Picture4, 1815, 960, 4215, 375);
    forms::paintBackground(Picture4, grey);
    // Each caption and count box as wide as its text and a five-digit count need.
    QList<QLabel*> barCaptions;
    for (QWidget* bar : {Picture4, Picture2}) {
        label(bar, QStringLiteral("新着内訳"), QColor(0, 0, 255), 60, 75, 750, 240);
        barCaptions << label(bar, QStringLiteral("新着"), QColor(0, 0, 0), 840, 75, 360, 240);
        barCaptions << label(bar, QStringLiteral("ＶＩＰ"), QColor(0, 0, 0), 1860, 75, 570, 240);
        barCaptions << label(bar, QStringLiteral("迷惑"), QColor(0, 0, 0), 3090, 75, 390, 240);
    }
    Text22 = countBox(Picture4, 1200, 45, 630, 285);
    Text21 = countBox(Picture4, 2430, 45, 630, 285);
    Text20 = countBox(Picture4, 3480, 45, 630, 285);
    Text6 = countBox(Picture2, 1200, 45, 630, 285);
    Text16 = countBox(Picture2, 2430, 45, 630, 285);
    Text17 = countBox(Picture2, 3480, 45, 630, 285);
    QLineEdit* const barBoxes[] = {Text22, Text21, Text20, Text6, Text16, Text17};
    for (int i = 0; i < 6; ++i) forms::nameAfter(barBoxes[i], barCaptions[i]);

    // Bottom left: the two switches of what follows new mail.
    // Their two-line captions in a smaller type, so that both lines show whole.
    Label2 =
        label(c, QStringLiteral("　VIP新着有りで　　　　メールを開く"), white, 0, 4500, 1470, 480);
    Label2->setWordWrap(true);
    Label2->setFont(compactFont());
    Check5 = new QCheckBox(c);
    forms::placeTwips(Check5, 1500, 4620, 255, 255);
    forms::nameAfter(Check5, Label2);
    Label3 = label(c, QStringLiteral("　新着有りで画面　　　　の切り替え有り"), white, 0, 5000,
                   1470, 480);
    Label3->setWordWrap(true);
    Label3->setFont(compactFont());
    Check6 = new QCheckBox(c);
    forms::placeTwips(Check6, 1500, 5115, 255, 255);
    forms::nameAfter(Check6, Label3);
    auto* line = new QFrame(c);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: white; background: white;"));
    forms::placeTwips(line, 0, 4983, 1800, 15);

    // Hidden commands.
    Command2 = hiddenButton(c, QStringLiteral("切断"));
    Command3 = hiddenButton(c, QStringLiteral("Start"));
    Command4 = hiddenButton(c, QStringLiteral("待機"));
    Command7 = hiddenButton(c, QStringLiteral("設定"));
    Command8 = hiddenButton(c, QStringLiteral("vip"));
    Command9 = hiddenButton(c, QStringLiteral("画像切り替え"));
    timeLabel1 = new QLabel(QStringLiteral("時計"), c);
    timeLabel1->hide();
    // Command procedures reached from the menus and toolbars.
    Label6 = new QLabel(QStringLiteral("送信履歴"), c);
    Label7 = new QLabel(QStringLiteral("着信履歴"), c);
    Label8 = new QLabel(QStringLiteral("        受信"), c);
    Label9 = new QLabel(QStringLiteral("新規作成"), c);
    Label10 = new QLabel(QStringLiteral("アドレス帳"), c);
    for (QLabel* l : {Label6, Label7, Label8, Label9, Label10}) l->hide();
}

void MainForm::buildToolbars() {
    struct Button {
        const char16_t* key;
        const char16_t* caption;
        const char16_t* tip;
    };
    // The main toolbar; the keys are what a click compares.
    tbToolBar = new QToolBar(Picture1);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tbToolBar->setMovable(false);
    tbToolBar->setIconSize(QSize(22, 22));
    tbToolBar->setStyleSheet(
        QStringLiteral("QToolBar { spacing: 1px; padding: 0px; }"
                       "QToolButton { font-size: 7.5pt; padding: 0px; margin: 0px; }"
                       "QToolButton:disabled { color: rgb(96, 96, 96); }"));
    // The strip's full width; the memory list, when shown, lies over its right part.
    forms::placeTwips(tbToolBar, 0, 0, 7440, 930);
    const Button top[] = {
        {u"New", u"新規作成", u""},       {u"Jyushin", u"受信", u""},
        {u"Tyakushin", u"着信履歴", u""}, {u"Soushin", u"メール送信履歴", u""},
        {u"Vip", u"VipRoom", u""},        {u"Address", u"アドレス帳", u""},
        {u"Fold", u"添付フォルダ", u""},  {u"FLASH", u"新着イベントの設定", u""},
        {u"Help", u"ヘルプ", u""},
    };
    for (const Button& b : top) {
        const QString key = QString::fromUtf16(b.key);
        QAction* a = tbToolBar->addAction(toolbarIcon(key), QString::fromUtf16(b.caption));
        a->setObjectName(key);
        // The long captions stand on two lines under their icons, so that all
        // nine buttons fit the strip.
        if (key == u"Soushin")
            a->setIconText(QStringLiteral("メール\n送信履歴"));
        else if (key == u"Fold")
            a->setIconText(QStringLiteral("添付\nフォルダ"));
        else if (key == u"FLASH")
            a->setIconText(QStringLiteral("新着イベント\nの設定"));
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
    }

    // The memory list, when shown, lies over the toolbar's right part.
    List1->raise();
    Command5->raise();

    Toolbar1 = new QToolBar(Picture3);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(15, 15));
    Toolbar1->setStyleSheet(
        QStringLiteral("QToolBar { spacing: 0px; padding: 0px; border: 0px; }"
                       "QToolButton { padding: 0px; margin: 0px; }"));
    forms::placeTwips(Toolbar1, 0, 1335, 1740, 525);
    const Button left[] = {
        {u"Set", u"設定", u"設定"},
        {u"MojiColor", u"画面切替", u"待ち受けでの、通常画面、フラッシュ画面の切り替え"},
        {u"Taiki", u"待機", u"待機画面の呼出"},
        {u"Pass", u"パーソナル", u"個人用パスワードの設定"},
        {u"BackPicture", u"背景画", u"メイン画面の背景画"},
        {u"Stay", u"待ち受け", u"待ち受け画面のフラッシュの選択"},
    };
    for (const Button& b : left) {
        const QString key = QString::fromUtf16(b.key);
        QAction* a = Toolbar1->addAction(toolbarIcon(key), QString::fromUtf16(b.caption));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf16(b.tip));
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        // Six buttons share the panel's width.
        if (QWidget* button = Toolbar1->widgetForAction(a)) button->setFixedSize(19, 19);
    }
    Toolbar1->layout()->setContentsMargins(0, 0, 0, 0);
    Toolbar1->layout()->setSpacing(0);
    // Coloured faces, first button blue; the sizes above stay as they are.
    look::applyToolbarLook(Toolbar1);
}

QAction* MainForm::addEntry(QMenu* menu, const QString& name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    actions_.insert(name, a);
    return a;
}

void MainForm::buildMenus() {
    QMenu* mfile = menuBar_->addMenu(QStringLiteral("ファイル(&F)"));
    mfile->setObjectName(QStringLiteral("mfile"));
    addEntry(mfile, QStringLiteral("mdesk"), QStringLiteral("デスクトップにショートカット"));
    mfile->addSeparator();
    QMenu* mshinkida = mfile->addMenu(QStringLiteral("新規作成"));
    mshinkida->setObjectName(QStringLiteral("mshinkida"));
    addEntry(mshinkida, QStringLiteral("mshinki"), QStringLiteral("新規作成（アドレス帳閉）"));
    addEntry(mshinkida, QStringLiteral("mnushikiadores2"),
             QStringLiteral("新規作成（アドレス帳開）"));
    mfile->addSeparator();
    addEntry(mfile, QStringLiteral("mjyushin"), QStringLiteral("受信"));
    mfile->addSeparator();
    addEntry(mfile, QStringLiteral("mtyakushin"), QStringLiteral("着信履歴"));
    QMenu* mkinkoda = mfile->addMenu(QStringLiteral("金庫"));
    mkinkoda->setObjectName(QStringLiteral("mkinkoda"));
    addEntry(mkinkoda, QStringLiteral("mnukin"), QStringLiteral("金の金庫（開く）"));
    addEntry(mkinkoda, QStringLiteral("mnugin"), QStringLiteral("銀の金庫（開く）"));
    addEntry(mkinkoda, QStringLiteral("mnudou"), QStringLiteral("銅の金庫（開く）"));
    mfile->addSeparator();
    addEntry(mfile, QStringLiteral("msouhin"), QStringLiteral("送信履歴"));
    addKeyEntry(mfile, QStringLiteral("mviproom"), QStringLiteral("VipRoom(&V)"), tbToolBar,
                u"Vip");
    mfile->addSeparator();
    addEntry(mfile, QStringLiteral("mnutenpfold"), QStringLiteral("添付フォルダ操作"));
    addEntry(mfile, QStringLiteral("maddress"), QStringLiteral("アドレス帳"));
    mfile->addSeparator();
    addEntry(mfile, QStringLiteral("mend"), QStringLiteral("終了"));

    QMenu* msettei = menuBar_->addMenu(QStringLiteral("設定(&T)"));
    msettei->setObjectName(QStringLiteral("msettei"));
    addEntry(msettei, QStringLiteral("mset"), QStringLiteral("各種設定"));
    addEntry(msettei, QStringLiteral("mnuspam"), QStringLiteral("Spam/迷惑メール撃退"));
    addEntry(msettei, QStringLiteral("mnukojin"), QStringLiteral("個人用パスワード"));
    msettei->addSeparator();
    addEntry(msettei, QStringLiteral("mtime"), QStringLiteral("アナログ時計"));
    addEntry(msettei, QStringLiteral("mdovrin"), QStringLiteral("Dovrin"));
    addEntry(msettei, QStringLiteral("mnuair"), QStringLiteral("Glidor"));
    addEntry(msettei, QStringLiteral("mkarenda"), QStringLiteral("カレンダー"));
    msettei->addSeparator();
    addEntry(msettei, QStringLiteral("mdizizod"), QStringLiteral("dizizod成育状態を見る"));
    addEntry(msettei, QStringLiteral("mdizizodresset"), QStringLiteral("dizizod成育のリセット"));
    msettei->addSeparator();
    // The toolbar keys that no other entry stands for, for the keyboard.
    addKeyEntry(msettei, QStringLiteral("mflash"), QStringLiteral("新着イベントの設定(&E)"),
                tbToolBar, u"FLASH");
    addKeyEntry(msettei, QStringLiteral("mgamen"), QStringLiteral("画面切替(&G)"), Toolbar1,
                u"MojiColor");
    addKeyEntry(msettei, QStringLiteral("mtaiki"), QStringLiteral("待機(&W)"), Toolbar1, u"Taiki");
    addKeyEntry(msettei, QStringLiteral("mhaikei"), QStringLiteral("背景画(&B)"), Toolbar1,
                u"BackPicture");
    addKeyEntry(msettei, QStringLiteral("mstay"), QStringLiteral("待ち受け(&S)"), Toolbar1,
                u"Stay");
    msettei->addSeparator();
    addEntry(msettei, QStringLiteral("mnutask"), QStringLiteral("タスクトレイに常駐"));
    msettei->addSeparator();
    addEntry(msettei, QStringLiteral("msmall"), QStringLiteral("Small"));

    QMenu* mhelo = menuBar_->addMenu(QStringLiteral("HELP(&H)"));
    mhelo->setObjectName(QStringLiteral("mhelo"));
    addEntry(mhelo, QStringLiteral("mtorisetu"), QStringLiteral("取り扱い（HELP）"));
    // The "H P" button's command, for the keyboard: a click on the button itself, so that
    // the entry does what the button does and is enabled with it.
    QAction* mhp = addEntry(mhelo, QStringLiteral("mhp"), QStringLiteral("ホームページ(&P)"));
    connect(mhp, &QAction::triggered, Command5, &QPushButton::click);
    forms::setKeyboardWay(Command5, mhp);

    QMenu* mmrmoly = menuBar_->addMenu(QStringLiteral("メモリ(&M)"));
    mmrmoly->setObjectName(QStringLiteral("mmrmoly"));
    addEntry(mmrmoly, QStringLiteral("mmemoset"), QStringLiteral("設定"));
    mmrmoly->addSeparator();
    QMenu* mjyouhou = mmrmoly->addMenu(QStringLiteral("メモリ情報"));
    mjyouhou->setObjectName(QStringLiteral("mjyouhou"));
    addEntry(mjyouhou, QStringLiteral("mclean"), QStringLiteral("メモリの掃除を今実行"));
    mjyouhou->addSeparator();
    addEntry(mjyouhou, QStringLiteral("mshow"), QStringLiteral("メモリ情報を見る"));
    addEntry(mjyouhou, QStringLiteral("mclose"), QStringLiteral("メモリ情報を閉じる"));

    // The picture area's popup, never shown in the menu bar.
    mpopup_ = new QMenu(QStringLiteral("Popup"), this);
    mpopup_->setObjectName(QStringLiteral("mpopup"));
    QMenu* mshinki2 = mpopup_->addMenu(QStringLiteral("新規作成"));
    mshinki2->setObjectName(QStringLiteral("mshinki2"));
    addEntry(mshinki2, QStringLiteral("mpopupshinki"), QStringLiteral("新規作成（アドレス帳閉）"));
    addEntry(mshinki2, QStringLiteral("mpopupshinkiadrress"),
             QStringLiteral("新規作成（アドレス帳開）"));
    mpopup_->addSeparator();
    addEntry(mpopup_, QStringLiteral("mpopupjyushin"), QStringLiteral("受信"));
    mpopup_->addSeparator();
    addEntry(mpopup_, QStringLiteral("mpopuptyakushin"), QStringLiteral("着信履歴"));
    QMenu* mkinko = mpopup_->addMenu(QStringLiteral("金庫"));
    mkinko->setObjectName(QStringLiteral("mkinko"));
    addEntry(mkinko, QStringLiteral("mnukin2"), QStringLiteral("金の金庫（開く）"));
    addEntry(mkinko, QStringLiteral("mnugin2"), QStringLiteral("銀の金庫（開く）"));
    addEntry(mkinko, QStringLiteral("mnudou2"), QStringLiteral("銅の金庫（開く）"));
    mpopup_->addSeparator();
    addEntry(mpopup_, QStringLiteral("mpopupsoushin"), QStringLiteral("送信履歴"));
    mpopup_->addSeparator();
    addEntry(mpopup_, QStringLiteral("mtenpfold"), QStringLiteral("添付フォルダ操作"));
    addEntry(mpopup_, QStringLiteral("mpopset"), QStringLiteral("設定"));
    mpopup_->addSeparator();
    addEntry(mpopup_, QStringLiteral("mtask2"), QStringLiteral("タスクトレイに常駐"));

    // The keyboard reaches the commands of the toolbar keys and of the picture menu
    // through the menu bar's entries that run the same.
    const std::pair<const char16_t*, const char16_t*> twins[] = {
        {u"New", u"mnushikiadores2"},
        {u"Jyushin", u"mjyushin"},
        {u"Tyakushin", u"mtyakushin"},
        {u"Soushin", u"msouhin"},
        {u"Address", u"maddress"},
        {u"Fold", u"mnutenpfold"},
        {u"Help", u"mtorisetu"},
        {u"Set", u"mset"},
        {u"Pass", u"mnukojin"},
        {u"mpopupshinki", u"mshinki"},
        {u"mpopupshinkiadrress", u"mnushikiadores2"},
        {u"mpopupjyushin", u"mjyushin"},
        {u"mpopuptyakushin", u"mtyakushin"},
        {u"mnukin2", u"mnukin"},
        {u"mnugin2", u"mnugin"},
        {u"mnudou2", u"mnudou"},
        {u"mpopupsoushin", u"msouhin"},
        {u"mtenpfold", u"mnutenpfold"},
        {u"mpopset", u"mset"},
        {u"mtask2", u"mnutask"},
    };
    for (const auto& [control, entry] : twins) {
        const QString name = QString::fromUtf16(control);
        QAction* a = actions_.value(name);
        if (!a) a = tbToolBar->findChild<QAction*>(name);
        if (!a) a = Toolbar1->findChild<QAction*>(name);
        Q_ASSERT(a);
        forms::setKeyboardWay(a, actions_.value(QString::fromUtf16(entry)));
    }
}

QAction* MainForm::addKeyEntry(QMenu* menu, const QString& name, const QString& caption,
                               QToolBar* toolbar, const char16_t* key) {
    QAction* key_ = toolbar->findChild<QAction*>(QString::fromUtf16(key));
    Q_ASSERT(key_);
    QAction* a = addEntry(menu, name, caption);
    // The key's own command, whatever it is, and only while the key can be pressed.
    connect(a, &QAction::triggered, key_, &QAction::trigger);
    a->setEnabled(key_->isEnabled());
    connect(key_, &QAction::enabledChanged, a, &QAction::setEnabled);
    forms::setKeyboardWay(key_, a);
    return a;
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    // A right-button release on the still picture pops up the picture menu.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton) {
            mpopup_->popup(e->globalPosition().toPoint());
            return true;
        }
    }
    return forms::Form::eventFilter(watched, event);
}

MainForm::~MainForm() { client::dropMainWindow(this); }
