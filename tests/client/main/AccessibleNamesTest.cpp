// Every window of the client as a screen reader meets it: each text box, list, combo
// box, slider and picture button that the user can reach carries a name.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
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
#include "forms/AccessibleNames.h"
#include "forms/Twips.h"
#include "support/Hover.h"

using namespace Qt::StringLiterals;

namespace {

class AccessibleNames : public testing_support::ClientTest {};

QString describe(const QWidget* w) {
    return u"%1 %2 at %3,%4"_s.arg(QString::fromLatin1(w->metaObject()->className()),
                                   w->objectName(), QString::number(w->x()),
                                   QString::number(w->y()));
}

// The controls of the shown window that a screen reader would read out without a name.
QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !forms::needsAccessibleName(w)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) unnamed << describe(w);
    }
    return unnamed;
}

TEST_F(AccessibleNames, EveryInputControlOfEveryWindowHasAName) {
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"MainForm", [] { return forms::mainForm(); }},
        {"WriteForm", [] { return forms::writeForm(); }},
        {"BackForm", [] { return forms::backForm(); }},
        {"TyakuForm", [] { return forms::tyakuForm(); }},
        {"SetForm", [] { return forms::setForm(); }},
        {"MemoryForm", [] { return forms::memoryForm(); }},
        {"CcForm", [] { return forms::ccForm(); }},
        {"FriendForm", [] { return forms::friendForm(); }},
        {"GekitaiForm", [] { return forms::gekitaiForm(); }},
        {"HelpForm", [] { return forms::helpForm(); }},
        {"KaoForm", [] { return forms::kaoForm(); }},
        {"KidouForm", [] { return forms::kidouForm(); }},
        {"KinkoForm", [] { return forms::kinkoForm(); }},
        {"KojinForm", [] { return forms::kojinForm(); }},
        {"MonthForm", [] { return forms::monthForm(); }},
        {"Msg2Form", [] { return forms::msg2Form(); }},
        {"OpenForm", [] { return forms::openForm(); }},
        {"StayForm", [] { return forms::stayForm(); }},
        {"FlashForm", [] { return forms::flashForm(); }},
        {"VipFlashForm", [] { return forms::vipFlashForm(); }},
        {"TaikiForm", [] { return forms::taikiForm(); }},
        {"TenpFoldForm", [] { return forms::tenpFoldForm(); }},
        {"TimeForm", [] { return forms::timeForm(); }},
        {"KensakuForm",
         [] {
             editing::showFindDialog(forms::tyakuForm()->rtfEd);
             return static_cast<QWidget*>(editing::openKensakuForm());
         }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        QWidget* w = open();
        ASSERT_NE(w, nullptr);
        w->show();
        QCoreApplication::processEvents();
        const QStringList unnamed = unnamedControls(w);
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
    }
}

// What a screen reader is told about a control.
QString nameOf(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

bool reportedShowing(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a && !a->state().invisible;
}

// Some part of the control lies inside the window and inside every box around it.
bool inSight(const QWidget* w, const QWidget* window) {
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r.intersects(window->rect());
}

QString ownCaption(const QAbstractButton* b) {
    return QString(b->text()).remove(u'&').simplified();
}

struct Named {
    QWidget* control;
    QString name;
};

// Checks the window as it shows now against its table: each control it reports as
// showing is in sight, and each one that needs a name is in the table and carries
// the table's name, which is neither the window's title nor the caption of another
// control. Returns the entries of the table that were showing.
std::set<QWidget*> expectNames(QWidget* window, const std::vector<Named>& table) {
    QCoreApplication::processEvents();
    std::set<QWidget*> seen;
    // The captions that the window's shown controls carry, each with its control.
    std::vector<std::pair<QString, const QWidget*>> captions;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!reportedShowing(w)) continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !ownCaption(b).isEmpty())
            captions.emplace_back(ownCaption(b), w);
        if (const QLabel* caption = forms::namingCaption(w))
            captions.emplace_back(forms::captionName(caption), w);
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!reportedShowing(w)) continue;
        EXPECT_TRUE(inSight(w, window))
            << "reported as showing out of sight: " << describe(w).toStdString();
        if (const auto* b = qobject_cast<const QAbstractButton*>(w);
            b && !ownCaption(b).isEmpty()) {
            EXPECT_EQ(nameOf(w).simplified(), ownCaption(b)) << describe(w).toStdString();
        }
        if (!forms::needsAccessibleName(w)) continue;
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [w](const Named& n) { return n.control == w; });
        if (entry == table.end()) {
            ADD_FAILURE() << "not in the table: " << describe(w).toStdString() << " named \""
                          << nameOf(w).toStdString() << "\"";
            continue;
        }
        seen.insert(w);
        const QString name = nameOf(w);
        EXPECT_EQ(name, entry->name) << describe(w).toStdString();
        EXPECT_NE(name, window->windowTitle()) << describe(w).toStdString();
        const QLabel* own = forms::namingCaption(w);
        for (const auto& [caption, owner] : captions) {
            if (owner == w || (own && forms::namingCaption(owner) == own)) continue;
            EXPECT_NE(name, caption) << describe(w).toStdString() << " carries the caption of "
                                     << describe(owner).toStdString();
        }
    }
    return seen;
}

// Every entry of the table showed in one of the window's states.
void expectAllShown(const std::vector<Named>& table, const std::set<QWidget*>& seen) {
    for (const Named& n : table)
        EXPECT_TRUE(seen.count(n.control)) << "never shown: " << describe(n.control).toStdString();
}

void merge(std::set<QWidget*>& into, const std::set<QWidget*>& more) {
    into.insert(more.begin(), more.end());
}

TEST_F(AccessibleNames, TheMainWindowNamesEachCountAfterItsOwnCaption) {
    MainForm* f = forms::mainForm();
    f->show();
    const std::vector<Named> table = {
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
    };
    std::set<QWidget*> seen = expectNames(f, table);
    // After a receive session: the memory list and the count bar of the still picture.
    f->List1->show();
    f->Picture4->show();
    merge(seen, expectNames(f, table));
    expectAllShown(table, seen);
    // The bar over the browser names its boxes the same way.
    EXPECT_EQ(nameOf(f->Text6), u"新着"_s);
    EXPECT_EQ(nameOf(f->Text16), u"ＶＩＰ"_s);
    EXPECT_EQ(nameOf(f->Text17), u"迷惑"_s);
}

TEST_F(AccessibleNames, TheComposeAndReplyWindowsNameTheirBoxesAfterTheirStrips) {
    for (const bool help : {false, true}) {
        SCOPED_TRACE(help ? "hover help on" : "hover help off");
        forms::mainForm()->Check1->setChecked(help);
        {
            WriteForm* f = forms::writeForm();
            f->show();
            const std::vector<Named> table = {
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
            std::set<QWidget*> seen = expectNames(f, table);
            // Out of sight, the help box is hidden as well, also once a help text came.
            testing_support::hover(f->Command1);
            EXPECT_EQ(f->Text14->isVisibleTo(f), help);
            f->List3->show();
            f->attachments->List2->show();
            merge(seen, expectNames(f, table));
            if (help) expectAllShown(table, seen);
            f->unloadForm();
            QCoreApplication::processEvents();
        }
        {
            BackForm* f = forms::backForm();
            f->show();
            const std::vector<Named> table = {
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
            std::set<QWidget*> seen = expectNames(f, table);
            testing_support::hover(f->Command2);
            EXPECT_EQ(f->Text3->isVisibleTo(f), help);
            f->Picture5->show();
            f->attachments->List2->show();
            merge(seen, expectNames(f, table));
            if (help) expectAllShown(table, seen);
            f->unloadForm();
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(AccessibleNames, TheListWindowNamesItsCountAndItsSwitch) {
    forms::mainForm()->Check1->setChecked(true);
    TyakuForm* f = forms::tyakuForm();
    f->show();
    const std::vector<Named> table = {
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
    std::set<QWidget*> seen = expectNames(f, table);
    testing_support::hover(f->Command3);
    merge(seen, expectNames(f, table));
    expectAllShown(table, seen);
}

TEST_F(AccessibleNames, EachTabOfTheSettingsWindowNamesItsBoxes) {
    SetForm* f = forms::setForm();
    f->show();
    const std::vector<Named> table = {
        {f->Check1, u"送信履歴を残さない"_s},
        {f->Check2, u"受信（新着メールのチェック）の後、自動で電話回線の切断を行う）"_s},
        {f->Text6, u"分間隔でメールチェックを行う。"_s},
        {f->Check4,
         u"タスクトレイに常駐させてメールの自動チェックをさせている場合、新着メールがあればメイン"
         u"画面表示を行う。 （HELP参照）。"_s},
        {f->SmtpText, u"SMTPサーバー名(S)"_s},
        {f->Pop3Text, u"POP3サーバー名(P)"_s},
        {f->MailText, u"メールアドレス(M)"_s},
        {f->IdText, u"ID"_s},
        {f->PassText, u"Password"_s},
        {f->Check3, u"IDパスワードを保存する"_s},
        {f->Text2,
         u"この空白に任意の文字を入力しますと、相手のFrom欄に表示されます。必要ない場合は"
         u"入力しなくても結構です。"_s},
        {f->Text3, u"VIP設定（メールアドレス）"_s},
    };
    std::set<QWidget*> seen;
    for (int tab = 0; tab < f->SSTab1->count(); ++tab) {
        SCOPED_TRACE(f->SSTab1->tabText(tab).toStdString());
        f->SSTab1->setCurrentIndex(tab);
        merge(seen, expectNames(f, table));
    }
    expectAllShown(table, seen);
}

TEST_F(AccessibleNames, TheAddressBookNamesItsBoxesAndNotItsListAfterTheWindow) {
    forms::mainForm()->Check1->setChecked(true);
    FriendForm* f = forms::friendForm();
    f->show();
    const std::vector<Named> table = {
        {f->MailListView, u"アドレス一覧"_s},
        {f->Text2, u"名前（名称）"_s},
        {f->Text4, u"メールアドレス"_s},
        {f->Text50, u"名刺"_s},
        {f->Text3, u"登録件数"_s},
        {f->Text5, u"説明"_s},
    };
    std::set<QWidget*> seen = expectNames(f, table);
    testing_support::hover(f->Command3);
    merge(seen, expectNames(f, table));
    expectAllShown(table, seen);
}

TEST_F(AccessibleNames, ABoxIsNamedByTheCaptionBesideIt) {
    editing::showFindDialog(forms::tyakuForm()->rtfEd);
    editing::KensakuForm* k = editing::openKensakuForm();
    ASSERT_NE(k, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(k->Text1->accessibleName(), u"検索する文字列"_s);
    EXPECT_EQ(k->Text2->accessibleName(), u"置換する文字列"_s);
    k->close();
}

}  // namespace
