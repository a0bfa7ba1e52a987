// Every window of the client as a screen reader meets it: each text box, list, combo
// box, slider and picture button that the user can reach carries the name its own
// caption gives it, as each window's table below says, name by name.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <functional>
#include <set>

#include "AttachmentPanel.h"
#include "BackForm.h"
#include "CcForm.h"
#include "EditorServices.h"
#include "FlashForm.h"
#include "FriendForm.h"
#include "GekitaiForm.h"
#include "GreetingBox.h"
#include "HelpForm.h"
#include "KaoForm.h"
#include "KensakuForm.h"
#include "KidouForm.h"
#include "KinkoForm.h"
#include "KojinForm.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "MonthForm.h"
#include "Msg2Form.h"
#include "OpenForm.h"
#include "SetForm.h"
#include "StayForm.h"
#include "SubjectList.h"
#include "TaikiForm.h"
#include "TenpFoldForm.h"
#include "TimeForm.h"
#include "TyakuForm.h"
#include "VipFlashForm.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "client/main/ClosableWindows.h"
#include "forms/AccessibleNames.h"
#include "support/Hover.h"

using namespace Qt::StringLiterals;

namespace {

// These tests compare what Qt's accessibility interfaces report with what the client's windows
// show. For each window a WindowTable holds how to open it, the names expected of its controls and
// the steps that bring further controls into sight. EveryWindow opens the window, builds its name
// table, and runs expectNames() at once and again after each step, gathering the controls that
// showed in one set, so that a table entry that never showed can be reported. The later tests
// cover times, the calendar and paste keys, and then whether closed, minimised and hidden things
// are reported as such.
QString describe(const QWidget* w) {
    return u"%1 %2 at %3,%4"_s.arg(QString::fromLatin1(w->metaObject()->className()),
                                   w->objectName(), QString::number(w->x()),
                                   QString::number(w->y()));
}

// What a screen reader is told about a control.
QString nameOf(QWidget* w) {
    // Qt can return no interface for a widget. The empty name then fails the comparison in the
    // caller instead of crashing the test.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// Goes by the accessible state and not by isVisible(), because the state is what a screen reader
// is told. A control without an interface counts as not showing.
bool reportedShowing(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a && !a->state().invisible;
}

// Some part of the control lies inside the window and inside every box around it.
bool inSight(const QWidget* w, const QWidget* window) {
    // The rectangle is kept in window coordinates and cut down by each parent in turn. A control
    // at x 220 inside a box 200 wide at x 0 is left with nothing, and an empty rectangle
    // intersects no window. The window must be an ancestor of the control, as mapTo() requires.
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r.intersects(window->rect());
}

QString ownCaption(const QAbstractButton* b) {
    // Drops the mnemonic marks and folds line breaks and runs of blanks into single blanks, so a
    // caption set over two lines compares equal to its name on one.
    return QString(b->text()).remove(u'&').simplified();
}

// The control is owned by its window, so a table is good only as long as the window it was made
// from.
struct Named {
    QWidget* control;
    QString name;
};
using NameTable = std::vector<Named>;

const Named* entryFor(const NameTable& table, const QWidget* w) {
    // Matches by address and gives the first entry, or null when there is none. The result points
    // into the table, so the table must outlive it and stay unchanged while it is used.
    const auto it =
        std::find_if(table.begin(), table.end(), [w](const Named& n) { return n.control == w; });
    return it == table.end() ? nullptr : &*it;
}

// Checks the window as it shows now against its table: each control it reports as
// showing is in sight, a button with a caption is named by it, and each control that
// needs a name is in the table and carries the table's name, which is not the caption
// that names another control (unless the table names both alike: one caption over a
// slider and its value box). Adds the controls of the table that showed to `seen`.
void expectNames(QWidget* window, const NameTable& table, std::set<QWidget*>& seen) {
    // Lets pending show, layout and paint events run first, so that the states and positions read
    // below are those the user would see.
    QCoreApplication::processEvents();
    // Gathered for the whole window before any name is checked, since a control may carry by
    // mistake the caption of one that comes later in the list. Only controls that show now are
    // taken.
    std::vector<std::pair<QString, const QWidget*>> captions;  // each with the control it names
    const forms::CaptionMap captionMap(window);
    for (QWidget* w : window->findChildren<QWidget*>())
        if (const QLabel* caption = captionMap.captionOf(w); caption && reportedShowing(w))
            captions.emplace_back(forms::captionName(caption), w);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Controls on another tab or in a hidden part are passed over here and checked after the
        // step that brings them up.
        if (!reportedShowing(w)) continue;
        EXPECT_TRUE(inSight(w, window))
            << "reported as showing out of sight: " << describe(w).toStdString();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w);
            b && !ownCaption(b).isEmpty()) {
            // Both sides are simplified, so only the words have to agree and not the blanks or
            // line breaks between them.
            EXPECT_EQ(nameOf(w).simplified(), ownCaption(b)) << describe(w).toStdString();
        }
        // The checks above hold for each showing child of the window; those below only for the
        // controls that this function picks.
        if (!forms::needsAccessibleName(w)) continue;
        const Named* entry = entryFor(table, w);
        // This failure does not stop the test, so one run lists each control missing from the
        // table, together with the name it carries now.
        if (!entry) {
            ADD_FAILURE() << "not in the table: " << describe(w).toStdString() << " named \""
                          << nameOf(w).toStdString() << "\"";
            continue;
        }
        // Noted before the name is compared, so a control with a wrong name is not reported a
        // second time as never shown.
        seen.insert(w);
        const QString name = nameOf(w);
        EXPECT_EQ(name, entry->name) << describe(w).toStdString();
        // The focus of a combo box that takes typing is on its edit line.
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->lineEdit()) {
            // The edit line is a widget with an interface of its own, so the name of the combo box
            // does not by itself prove that the line has one.
            EXPECT_EQ(nameOf(combo->lineEdit()), entry->name) << describe(w).toStdString();
        }
        for (const auto& [caption, owner] : captions) {
            const Named* other = entryFor(table, owner);
            // In MemoryForm the slider and its value box have the same name in the table, so the
            // caption of one is allowed on the other. A caption whose owner is not in the table is
            // still compared.
            if (owner == w || (other && other->name == entry->name)) continue;
            EXPECT_NE(name, caption) << describe(w).toStdString() << " carries the caption of "
                                     << describe(owner).toStdString();
        }
    }
}

// A window, its table, and the steps that bring its other controls into sight, each
// step after the ones before it: its parts that show after a receive, its tabs, the
// hover help of a button. `help` tells whether hover help is switched on.
struct WindowTable {
    const char* window;
    std::function<QWidget*()> open;
    // Takes the opened window because the table holds pointers to that window's own controls, so
    // it can be built only after `open` has run.
    std::function<NameTable(QWidget*)> names;
    // The effects add up: a step starts from what the earlier ones left showing, so changing their
    // order can change what is checked.
    std::vector<std::function<void(QWidget*, bool help)>> steps;
};

// Lets each entry be written with its own form type while the list holds plain QWidget callbacks.
// The casts back to F are right only because `names` and the steps are given the widget that
// `open` of the same table returned; handing them another window would be undefined behaviour.
template <typename F>
WindowTable windowTable(const char* window, std::function<F*()> open,
                        std::function<NameTable(F*)> names,
                        std::vector<std::function<void(F*, bool help)>> steps = {}) {
    WindowTable t{window,
                  [open] { return static_cast<QWidget*>(open()); },
                  [names](QWidget* w) { return names(static_cast<F*>(w)); },
                  {}};
    // Each step is copied into its wrapper, since the vector it came from is gone when this
    // function returns.
    for (auto& step : steps)
        t.steps.push_back([step](QWidget* w, bool help) { step(static_cast<F*>(w), help); });
    return t;
}

// A box of the emoticon palette, by its name.
QPlainTextEdit* kaoBox(KaoForm* f, const QString& name) {
    // Gives null when no box has that name. EveryWindow checks each table entry for null before it
    // uses the table, so a renamed box is reported there.
    return f->findChild<QPlainTextEdit*>(name);
}

// Builds only the descriptions. No window is opened here, because the stored functions run later,
// one window at a time, in the order of this list.
std::vector<WindowTable> everyWindow() {
    using testing_support::hover;
    std::vector<WindowTable> all;
    all.push_back(
        windowTable<MainForm>("MainForm", forms::mainForm,
                              [](MainForm* f) -> NameTable {
                                  // The last six entries are two sets of the same three names, for
                                  // the two count bars that the steps below bring up. Names are
                                  // compared character by character, so the full-width letters
                                  // here are not the same as the plain VIP above.
                                  return {
                                      {f->Text3, u"着信件数"_s},
                                      {f->Text4, u"送信件数"_s},
                                      {f->Text15, u"VIP件数"_s},
                                      {f->Check1, u"説明表示"_s},
                                      {f->Check5, u"VIP新着有りで メールを開く"_s},
                                      {f->Check6, u"新着有りで画面 の切り替え有り"_s},
                                      {f->List1, u"メモリ情報"_s},
                                      {f->Text22, u"新着"_s},
                                      {f->Text21, u"ＶＩＰ"_s},
                                      {f->Text20, u"迷惑"_s},
                                      {f->Text6, u"新着"_s},
                                      {f->Text16, u"ＶＩＰ"_s},
                                      {f->Text17, u"迷惑"_s},
                                  };
                              },
                              {// After a receive session: the memory list and the count bar of the
                               // still picture; the browser shows its own count bar.
                               [](MainForm* f, bool) {
                                   f->List1->show();
                                   f->Picture4->show();
                               },
                               [](MainForm* f, bool) {
                                   // Runs after the first step, so the memory list and the first
                                   // count bar have already been checked once when the second bar
                                   // appears.
                                   f->Image1->hide();
                                   f->Picture5->show();
                                   f->Picture2->show();
                               }}));
    all.push_back(windowTable<WriteForm>("WriteForm", forms::writeForm,
                                         [](WriteForm* f) -> NameTable {
                                             // The attachment controls belong to a panel of their
                                             // own and are reached through `attachments`. The size
                                             // slider and its value box share one caption and so
                                             // one name.
                                             return {
                                                 {f->ToText, u"宛先"_s},
                                                 {f->SubjectText, u"件名"_s},
                                                 {f->Combo1, u"首記例"_s},
                                                 {f->Check1, u"占い添付"_s},
                                                 {f->HScroll1, u"文字Size"_s},
                                                 {f->Text10, u"文字Size"_s},
                                                 {f->attachments->AttachText, u"添付ファイル"_s},
                                                 {f->attachments->List2, u"添付ファイルの一覧"_s},
                                                 {f->List3, u"登録した件名"_s},
                                                 {f->rtfEd, u"本文"_s},
                                                 {f->Text1, u"件数"_s},
                                                 {f->List1, u"アドレス帳"_s},
                                                 {f->Text14, u"説明"_s},
                                             };
                                         },
                                         {[](WriteForm* f, bool) { hover(f->Command1); },
                                          [](WriteForm* f, bool) {
                                              // These lists are shown directly, so that the run
                                              // with hover help finds each table entry in sight at
                                              // least once.
                                              f->List3->show();
                                              f->attachments->List2->show();
                                          }}));
    all.push_back(windowTable<BackForm>("BackForm", forms::backForm,
                                        [](BackForm* f) -> NameTable {
                                            // The attachment and subject boxes are worded
                                            // differently here than in WriteForm, because a name
                                            // follows the caption of its own window. Making the
                                            // two tables alike would break one of them.
                                            return {
                                                {f->ToText, u"宛先"_s},
                                                {f->SubjectText, u"題名"_s},
                                                {f->attachments->AttachText, u"添付File"_s},
                                                {f->attachments->List2, u"添付ファイルの一覧"_s},
                                                {f->HScroll1, u"文字Size"_s},
                                                {f->Text10, u"文字Size"_s},
                                                {f->rtfEd, u"本文"_s},
                                                {f->Text3, u"説明"_s},
                                                {f->Text1, u"件数"_s},
                                                {f->List1, u"保留メール"_s},
                                            };
                                        },
                                        {[](BackForm* f, bool) { hover(f->Command2); },
                                         [](BackForm* f, bool) {
                                             f->Picture5->show();
                                             f->attachments->List2->show();
                                         }}));
    all.push_back(windowTable<TyakuForm>("TyakuForm", forms::tyakuForm,
                                         [](TyakuForm* f) -> NameTable {
                                             return {
                                                 {f->Text2, u"件数"_s},
                                                 {f->Check1, u"返事を出した後、自動画面消去"_s},
                                                 {f->MailListView, u"メール一覧"_s},
                                                 {f->Text7, u"件名"_s},
                                                 {f->Text8, u"差出人"_s},
                                                 {f->Text9, u"日付"_s},
                                                 {f->rtfEd, u"本文"_s},
                                                 {f->Text6, u"コピーする文字列"_s},
                                                 {f->Text4, u"説明"_s},
                                             };
                                         },
                                         {[](TyakuForm* f, bool) { hover(f->Command3); }}));
    {
        // Its three tabs, in turn.
        std::vector<std::function<void(SetForm*, bool)>> tabs;
        // Each step takes its own copy of `tab`, because the loop has ended by the time the steps
        // run. Page 0 has a step too, so the result does not depend on which page the window opens
        // on.
        for (int tab = 0; tab < 3; ++tab)
            tabs.push_back([tab](SetForm* f, bool) { f->SSTab1->setCurrentIndex(tab); });
        all.push_back(windowTable<SetForm>(
            "SetForm", forms::setForm,
            [](SetForm* f) -> NameTable {
                // Some names are whole sentences. The neighbouring literals join into one string
                // without a gap, so a blank belongs in a name only where it is written inside the
                // quotes, and a reworded caption needs the same change here.
                return {
                    {f->Check1, u"送信履歴を残さない"_s},
                    {f->Check2,
                     u"受信（新着メールのチェック）の後、自動で電話回線の切断を行う）"_s},
                    {f->Text6, u"分間隔でメールチェックを行う。"_s},
                    {f->Check4,
                     u"タスクトレイに常駐させてメールの自動チェックをさせている場合、新着メールが"
                     u"あればメイン画面表示を行う。 （HELP参照）。"_s},
                    {f->SmtpText, u"SMTPサーバー名(S)"_s},
                    {f->Pop3Text, u"POP3サーバー名(P)"_s},
                    {f->MailText, u"メールアドレス(M)"_s},
                    {f->IdText, u"ID"_s},
                    {f->PassText, u"Password"_s},
                    {f->Check3, u"IDパスワードを保存する"_s},
                    {f->Text2,
                     u"この空白に任意の文字を入力しますと、相手のFrom欄に表示されます。必要ない"
                     u"場合は入力しなくても結構です。"_s},
                    {f->Text3, u"VIP設定（メールアドレス）"_s},
                };
            },
            tabs));
    }
    // One caption stands over the slider and its value box, which is the case expectNames() allows
    // for when two entries have the same name.
    all.push_back(
        windowTable<MemoryForm>("MemoryForm", forms::memoryForm, [](MemoryForm* f) -> NameTable {
            return {
                {f->Text1, u"メモリ最適化割合"_s},
                {f->HScroll1, u"メモリ最適化割合"_s},
            };
        }));
    all.push_back(windowTable<CcForm>(
        "CcForm", forms::ccForm,
        [](CcForm* f) -> NameTable {
            return {
                {f->Text5, u"手動入力"_s}, {f->List3, u"手動・アドレス帳、共通"_s},
                {f->Text3, u"件数"_s},     {f->Check1, u"簡単操作説明表示"_s},
                {f->Text1, u"説明"_s},
            };
        },
        // The window has a help switch of its own.
        {[](CcForm* f, bool help) {
            // The switch on the main window does not govern this one, so the step sets it in both
            // directions. It has to be set before the hover, which brings the help up only when it
            // is on.
            f->Check1->setChecked(help);
            hover(f->Command1);
        }}));
    all.push_back(windowTable<FriendForm>("FriendForm", forms::friendForm,
                                          [](FriendForm* f) -> NameTable {
                                              return {
                                                  {f->MailListView, u"アドレス一覧"_s},
                                                  {f->Text2, u"名前（名称）"_s},
                                                  {f->Text4, u"メールアドレス"_s},
                                                  {f->Text50, u"名刺"_s},
                                                  {f->Text3, u"登録件数"_s},
                                                  {f->Text5, u"説明"_s},
                                              };
                                          },
                                          {[](FriendForm* f, bool) { hover(f->Command3); }}));
    all.push_back(windowTable<GekitaiForm>("GekitaiForm", forms::gekitaiForm,
                                           [](GekitaiForm* f) -> NameTable {
                                               return {
                                                   {f->Text1, u"撃退用キーワードの登録"_s},
                                                   {f->List1, u"撃退用キーワード"_s},
                                                   {f->Text2, u"説明"_s},
                                               };
                                           },
                                           {[](GekitaiForm* f, bool) { hover(f->Command1); }}));
    // An empty table is a check and not a way round it: a showing control that needs a name would
    // be reported as not in the table.
    all.push_back(
        windowTable<HelpForm>("HelpForm", forms::helpForm, [](HelpForm*) { return NameTable{}; }));
    {
        // Each page's box is named as its tab.
        std::vector<std::function<void(KaoForm*, bool)>> tabs;
        // The palette opens on page 8, so the check before the first step reads that page's box.
        // The steps then go through the pages from 0 upwards.
        for (int tab = 0; tab < KaoForm::kTabs; ++tab)
            tabs.push_back([tab](KaoForm* f, bool) { f->SSTab1->setCurrentIndex(tab); });
        all.push_back(windowTable<KaoForm>(
            "KaoForm", forms::kaoForm,
            [](KaoForm* f) -> NameTable {
                // Looked up by object name, which does not follow the page number at the start:
                // page 0 has Kao1, and the numbered Text boxes begin on page 1.
                return {
                    {kaoBox(f, u"Kao1"_s), u"顔文字"_s},
                    {kaoBox(f, u"Text1"_s), u"飾りライン・抽象画"_s},
                    {kaoBox(f, u"Text2"_s), u"顔"_s},
                    {kaoBox(f, u"Text3"_s), u"春夏秋冬、年中行事"_s},
                    {kaoBox(f, u"Text4"_s), u"干支、星座、その他"_s},
                    {kaoBox(f, u"Text5"_s), u"乗り物、機械、昆虫、花"_s},
                    {kaoBox(f, u"Text6"_s), u"飲物、食べ物"_s},
                    {kaoBox(f, u"Text7"_s), u"衣料、雑貨、ゲーム、スポーツ"_s},
                    {kaoBox(f, u"Text8"_s), u"SF、場所、音楽"_s},
                    {kaoBox(f, u"Text9"_s), u"その他"_s},
                    {kaoBox(f, u"Text10"_s), u"動物、その他"_s},
                    {kaoBox(f, u"Text11"_s), u"○お気に入り"_s},
                };
            },
            tabs));
    }
    all.push_back(
        windowTable<KidouForm>("KidouForm", forms::kidouForm, [](KidouForm* f) -> NameTable {
            return {{f->Text1, u"パスワード"_s}};
        }));
    // Three boxes with the same name are accepted, because a caption is held against a control
    // only when the table gives its owner a different name.
    all.push_back(
        windowTable<KinkoForm>("KinkoForm", forms::kinkoForm, [](KinkoForm* f) -> NameTable {
            return {
                {f->Text1, u"件数"_s},
                {f->Text2, u"件数"_s},
                {f->Text3, u"件数"_s},
            };
        }));
    all.push_back(
        windowTable<KojinForm>("KojinForm", forms::kojinForm, [](KojinForm* f) -> NameTable {
            return {
                {f->Text1, u"パスワード設定"_s},
                {f->Text2, u"確認用"_s},
            };
        }));
    all.push_back(windowTable<MonthForm>("MonthForm", forms::monthForm,
                                         [](MonthForm*) { return NameTable{}; }));
    all.push_back(windowTable<Msg2Form>("Msg2Form", forms::msg2Form, [](Msg2Form* f) -> NameTable {
        return {{f->Text1, u"お知らせボード"_s}};
    }));
    all.push_back(windowTable<OpenForm>("OpenForm", forms::openForm, [](OpenForm* f) -> NameTable {
        return {
            {f->Text1, u"件数"_s},
            {f->Text2, u"件数"_s},
            {f->Text3, u"件数"_s},
        };
    }));
    // The three page choices: each round button is named by the number beside it.
    const auto pages = [](PageChoiceForm* f) -> NameTable {
        // Written once for PageChoiceForm, the base that the three choice windows share, so a
        // change here reaches all three tables.
        return {
            {f->Option1, u"1"_s}, {f->Option2, u"2"_s}, {f->Option3, u"3"_s},
            {f->Option4, u"4"_s}, {f->Option5, u"5"_s},
        };
    };
    // The lambda is captured by copy, since `pages` is a local that no longer exists when the
    // table is built.
    all.push_back(windowTable<StayForm>("StayForm", forms::stayForm,
                                        [pages](StayForm* f) { return pages(f); }));
    all.push_back(windowTable<FlashForm>("FlashForm", forms::flashForm,
                                         [pages](FlashForm* f) { return pages(f); }));
    all.push_back(
        windowTable<VipFlashForm>("VipFlashForm", forms::vipFlashForm, [pages](VipFlashForm* f) {
            // Starts from the five shared entries and adds the check box that only this window
            // has.
            NameTable t = pages(f);
            t.push_back({f->Check1,
                         u"チェックを行うと、設定が有効となります。通常メールと、VIPメールが同時"
                         u"受信された場合、ここで選択された画像が表示されます。 チェックを行わ"
                         u"ないと、VIPメールがあっても通常メール用のフラッシュ画像が表示されま"
                         u"す。"_s});
            return t;
        }));
    all.push_back(
        windowTable<TaikiForm>("TaikiForm", forms::taikiForm, [](TaikiForm* f) -> NameTable {
            return {{f->Text1, u"時刻"_s}};
        }));
    all.push_back(windowTable<TenpFoldForm>("TenpFoldForm", forms::tenpFoldForm,
                                            [](TenpFoldForm* f) -> NameTable {
                                                return {
                                                    {f->File1, u"添付フォルダ"_s},
                                                    {f->Text1, u"ファイル数"_s},
                                                };
                                            }));
    all.push_back(
        windowTable<TimeForm>("TimeForm", forms::timeForm, [](TimeForm*) { return NameTable{}; }));
    all.push_back(windowTable<editing::KensakuForm>(
        "KensakuForm",
        [] {
            // The find window is opened for a text box, here the body of the receive window, so
            // that window is created as well. The dialog has to be shown first, because the next
            // call asks for the one that is open.
            editing::showFindDialog(forms::tyakuForm()->rtfEd);
            return editing::openKensakuForm();
        },
        [](editing::KensakuForm* f) -> NameTable {
            return {
                {f->Text1, u"検索する文字列"_s},
                {f->Text2, u"置換する文字列"_s},
            };
        }));
    return all;
}

// Once with the hover help of the windows off, once with it on.
class EveryWindow : public testing_support::ClientTest, public testing::WithParamInterface<bool> {};

TEST_P(EveryWindow, NamesEachControlAsItsTableSays) {
    const bool help = GetParam();
    // Set before any window of the list is opened, so that each of them meets the switch in the
    // state this run is about.
    forms::mainForm()->Check1->setChecked(help);
    for (const WindowTable& t : everyWindow()) {
        SCOPED_TRACE(t.window);
        QWidget* w = t.open();
        ASSERT_NE(w, nullptr);
        w->show();
        // Built after the window is open, because its entries point at the controls of this very
        // window.
        const NameTable table = t.names(w);
        // A null control would match nothing in the window, and describe() would dereference it in
        // the last loop, so the test stops here with the name of the entry.
        for (const Named& n : table) ASSERT_NE(n.control, nullptr) << n.name.toStdString();
        std::set<QWidget*> seen;
        // The window is checked as it opens, before any step has changed it, and `seen` goes on
        // growing through the steps that follow.
        expectNames(w, table, seen);
        for (const auto& step : t.steps) {
            step(w, help);
            expectNames(w, table, seen);
        }
        // Without hover help, the help boxes never show.
        if (help) {
            // An entry that never showed has had no check of its name at all. This catches a table
            // that names a control no step brings into sight.
            for (const Named& n : table)
                EXPECT_TRUE(seen.count(n.control))
                    << "never shown: " << describe(n.control).toStdString();
        }
    }
}

// Figures that have no caption of their own: the time boxes and the calendar.
using Figures = testing_support::ClientTest;

TEST_F(Figures, StandbyTimeBoxIsNamedForTheTimeNotTheWindow) {
    TaikiForm* f = forms::taikiForm();
    f->show();
    // Called directly, so the test does not wait for the timer to fire.
    f->Timer1_Timer();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(f->Text1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(QAccessible::Name), u"時刻"_s);
    EXPECT_NE(box->text(QAccessible::Name), f->windowTitle());
    // The test clock stands at four minutes and five seconds past three. The hour has no leading
    // zero, while minutes and seconds are padded to two digits.
    EXPECT_EQ(box->text(QAccessible::Value), u"3:04:05"_s);
}

TEST_F(Figures, ClockIsNamedByTheTimeItShowsAsTheTimeGoesOn) {
    TimeForm* f = forms::timeForm();
    f->load();
    EXPECT_EQ(nameOf(f->picMain), u"3時4分5秒"_s);
    // The next second, noon and the last second of the day. The pattern pads nothing, so noon has
    // to read 12時0分0秒.
    for (const QTime t : {QTime(3, 4, 6), QTime(12, 0, 0), QTime(23, 59, 59)}) {
        // Changes only the time of the test clock and leaves its date alone. The timer slot is
        // then called by hand to make the window read it.
        services->clockNow.setTime(t);
        f->Timer1_Timer();
        EXPECT_EQ(nameOf(f->picMain), t.toString(u"H時m分s秒"_s));
    }
}

TEST_F(Figures, CalendarNamesItsMonthKeysAndItsDays) {
    MonthForm* f = forms::monthForm();
    f->load();
    f->show();
    QCoreApplication::processEvents();
    // Asserted after load() and show(), since the rest of the test looks inside the calendar
    // widget.
    ASSERT_TRUE(f->CalendarWnd);
    // Every key and table of the calendar a screen reader meets has a name.
    int keys = 0;
    for (QWidget* w : f->CalendarWnd->findChildren<QWidget*>()) {
        // Keys that the calendar keeps hidden are left out, because a screen reader is not told
        // that they show.
        if (!reportedShowing(w)) continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w)) {
            EXPECT_FALSE(nameOf(w).isEmpty()) << describe(w).toStdString();
            ++keys;
        }
    }
    // The two month keys and the table of days make three. Without this limit the loop would also
    // pass when it found nothing showing.
    EXPECT_GE(keys, 3);
    // These are object names that QCalendarWidget gives to its own inner widgets, so they depend
    // on Qt and not on the client. Each lookup is therefore asserted before its name is read.
    const std::pair<const char*, QString> parts[] = {
        {"qt_calendar_prevmonth", u"前の月"_s},
        {"qt_calendar_nextmonth", u"次の月"_s},
        {"qt_calendar_calendarview", u"日付"_s},
        {"qt_calendar_yearedit", u"年"_s},
    };
    for (const auto& [part, name] : parts) {
        QWidget* w = f->CalendarWnd->findChild<QWidget*>(QString::fromLatin1(part));
        ASSERT_NE(w, nullptr) << part;
        EXPECT_EQ(nameOf(w), name) << part;
    }
    // A month later the keys and the days keep their names.
    QTest::keyClick(f->CalendarWnd->findChild<QWidget*>(u"qt_calendar_nextmonth"_s), Qt::Key_Space);
    EXPECT_EQ(nameOf(f->CalendarWnd->findChild<QWidget*>(u"qt_calendar_calendarview"_s)),
              u"日付"_s);
}

TEST_F(Figures, TwoPasteKeysOfTheAddressBookSayWhichBoxEachFills) {
    FriendForm* f = forms::friendForm();
    f->show();
    QAccessibleInterface* name = QAccessible::queryAccessibleInterface(f->Command5);
    QAccessibleInterface* address = QAccessible::queryAccessibleInterface(f->Command1);
    ASSERT_TRUE(name && address);
    EXPECT_EQ(name->text(QAccessible::Name), u"貼付"_s);
    // Both keys paste, and the caption alone does not say where to, so the description has to name
    // the box that each one fills.
    EXPECT_EQ(name->text(QAccessible::Description),
              u"名前（名称）の欄にクリップボードの文字を貼り付けます"_s);
    EXPECT_EQ(address->text(QAccessible::Description),
              u"メールアドレスの欄にクリップボードの文字を貼り付けます"_s);
}

// The bus shows what the screen shows.
using TheBus = testing_support::ClientTest;

// The program's windows as a screen reader finds them under the program.
std::vector<QObject*> windowsOnTheBus() {
    // Qt lists the program's top-level windows as children of the application's interface. With no
    // such interface the loop does not start and the list stays empty.
    std::vector<QObject*> windows;
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; app && i < app->childCount(); ++i)
        if (QAccessibleInterface* child = app->child(i)) windows.push_back(child->object());
    return windows;
}

bool onTheBus(QObject* window) {
    const std::vector<QObject*> all = windowsOnTheBus();
    return std::find(all.begin(), all.end(), window) != all.end();
}

TEST_F(TheBus, AWindowClosedWithItsCloseKeyIsGone) {
    for (const auto& [name, open] : testing_support::closableWindows()) {
        SCOPED_TRACE(name);
        // The pointer turns null by itself when the window is deleted, which is how the test can
        // tell later that closing destroyed it.
        QPointer<QWidget> w = open();
        w->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(onTheBus(w));
        EXPECT_TRUE(reportedShowing(w));
        // What the close key of the title bar and Alt+F4 ask for.
        EXPECT_TRUE(w->close());
        // The window may still exist here, waiting for its deletion. In that time it must already
        // be reported as not showing.
        if (w) {
            EXPECT_FALSE(reportedShowing(w)) << "closed, still reported as showing";
        }
        // An object passed to deleteLater() goes only when its DeferredDelete event is delivered.
        // Sending those events here makes the deletion happen before the next checks, without a
        // return to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_FALSE(onTheBus(w)) << "closed, still on the bus";
    }
}

TEST_F(TheBus, AMinimisedWindowKeepsItsName) {
    for (QWidget* w : std::initializer_list<QWidget*>{forms::friendForm(), forms::memoryForm(),
                                                      forms::helpForm(), forms::mainForm()}) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        const QString title = w->windowTitle();
        // With an empty title, the comparisons below would also hold for a window that had no name
        // at all.
        ASSERT_FALSE(title.isEmpty());
        w->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(w->isMinimized());
        // Compared with the title read before minimising, so a name that changes or is dropped
        // with the window state is noticed.
        EXPECT_EQ(nameOf(w), title);
        w->setWindowState(Qt::WindowNoState);
        EXPECT_EQ(nameOf(w), title);
    }
}

// The rows of a list as a screen reader is told about them: true for each row showing.
std::vector<bool> rowsShowing(QAbstractItemView* list) {
    // Asks each child for its own state, since a row can be reported as showing while its list is
    // hidden. A list without an interface gives no rows, which fails the comparisons that expect
    // some.
    std::vector<bool> rows;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; a && i < a->childCount(); ++i)
        if (QAccessibleInterface* row = a->child(i)) rows.push_back(!row->state().invisible);
    return rows;
}

TEST_F(TheBus, TheRowsOfAHiddenListAreNotShowing) {
    MainForm* f = forms::mainForm();
    f->show();
    f->List1->clear();
    f->List1->addItems({u"a"_s, u"b"_s, u"c"_s});
    f->List1->hide();
    // Comparing whole vectors checks the number of rows as well as their states. No events are
    // processed after hide(), so the rows have to be right at once.
    EXPECT_EQ(rowsShowing(f->List1), std::vector<bool>(3, false));
    f->List1->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsShowing(f->List1), std::vector<bool>(3, true));
    // Rows that come while the list is hidden are hidden with it.
    f->List1->hide();
    f->List1->addItem(u"d"_s);
    // All four rows are expected to be hidden, the three that were showing a moment ago and the
    // one just added.
    EXPECT_EQ(rowsShowing(f->List1), std::vector<bool>(4, false));
}

TEST_F(TheBus, TheRowsOfAClosedDropDownListAreNotShowingAndTheBoxStillChoosesByKey) {
    WriteForm* f = forms::writeForm();
    f->show();
    QAbstractItemView* list = f->Combo1->view();
    const int phrases = f->Combo1->count();
    // The key test at the end moves from the first phrase to the second, so it needs at least two.
    ASSERT_GT(phrases, 1);
    EXPECT_EQ(rowsShowing(list), std::vector<bool>(std::size_t(phrases), false));
    f->Combo1->showPopup();
    // Opening the list can take some time, so the test waits until it is visible, for at most ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 10000));
    // Open, the list is tall enough for rows and the rows in sight are showing.
    EXPECT_GT(list->height(), list->sizeHintForRow(0));
    const std::vector<bool> open = rowsShowing(list);
    // Only the first row is checked, because rows further down may lie outside the part of the
    // list in sight. With no rows, at() throws instead of reading past the end.
    EXPECT_TRUE(open.at(0));
    f->Combo1->hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 10000));
    // The same reading as before the list was opened, so closing it must put each row back to
    // hidden.
    EXPECT_EQ(rowsShowing(list), std::vector<bool>(std::size_t(phrases), false));
    // The closed box still moves through its phrases with the arrow keys.
    f->Combo1->setFocus();
    // Starts from a known phrase, so that one press of the Down key has to give index 1 whatever
    // was chosen before.
    f->Combo1->setCurrentIndex(0);
    QTest::keyClick(f->Combo1, Qt::Key_Down);
    EXPECT_EQ(f->Combo1->currentIndex(), 1);
}

// Bool() supplies false and then true, so the whole list of windows is gone through twice, and the
// suffix of the test name tells which run failed.
INSTANTIATE_TEST_SUITE_P(AccessibleNames, EveryWindow, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "HoverHelpOn" : "HoverHelpOff";
                         });

}  // namespace
