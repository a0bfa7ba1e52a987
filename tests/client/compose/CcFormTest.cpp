// The Cc window, driven through its real widgets against a real Cc file and ini.ini.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "CcForm.h"
#include "CcRecord.h"
#include "ClientState.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/Hover.h"

using namespace Qt::StringLiterals;
using forms::pxToTwips;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// A record is 92 bytes: 01 00, then the address filled with blanks to 90. The length is given for
// the first part because it ends in a NUL, where a plain C string would stop. The address may have
// at most 90 bytes.
QByteArray ccBytes(const QByteArray& address) {
    return QByteArray("\x01\x00", 2) + address + QByteArray(90 - address.size(), ' ');
}

QStringList rows(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

class CcWindow : public testing_support::ClientTest {
  protected:
    QString ccPath() const { return data(u"kvldata100.data"_s); }
    // Latin-1 turns every byte into one character, so the file can be searched whatever it holds.
    QString ini() const { return QString::fromLatin1(readBytes(data(u"ini.ini"_s))); }

    CcForm* open() {
        // Gives the form that exists, or makes one if the last was closed.
        CcForm* f = forms::ccForm();
        f->show();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }
    // Inserts at the cursor and does not clear the box first. After a refused address the old text
    // is still there, and a second call would add to it.
    static void type(CcForm* f, const QString& address) {
        f->Text5->insert(address);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
    }
};

TEST_F(CcWindow, CaptionSizeAndCaptionsShowWhole) {
    // Made but not shown: the title, the size and the Cc mode below are in place from loading on.
    CcForm* f = forms::ccForm();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), u"Cc;（カーボンコピー）送信"_s);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->outerWidthTwips(), 5625);
    EXPECT_EQ(f->outerHeightTwips(), 6135);
    // The mode is 1 as soon as the form exists, before anything is shown or entered.
    EXPECT_EQ(client::state().ccMode(), 1);
    EXPECT_EQ(f->Command2->text(), u"リストに追加"_s);
    EXPECT_EQ(f->Command1->text(), u"リストクリア"_s);
    EXPECT_EQ(f->Command3->text(), u"取り消し（画面消去）"_s);
    EXPECT_EQ(f->Label1_0->text(), u"簡単操作説明表示"_s);
    EXPECT_EQ(f->Label1_1->text(), u"件数"_s);
    EXPECT_TRUE(f->Text2->isHidden());
    for (const auto& [name, caption] :
         {std::pair{u"mnutuika"_s, u"リストに追加"_s}, std::pair{u"mclire"_s, u"リストクリア"_s},
          std::pair{u"mtorikeshi"_s, u"取り消し（画面消去）"_s},
          std::pair{u"mnutorisetu"_s, u"取り扱い説明"_s}}) {
        // Stops here if a menu entry is missing, before the next line would use a null pointer.
        ASSERT_TRUE(f->action(name)) << name.toStdString();
        EXPECT_EQ(f->action(name)->text(), caption);
    }
    f->show();
    EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
    EXPECT_EQ(testing_support::narrowCountBoxes(f), QStringList());
}

TEST_F(CcWindow, ThreeAddressesGiveThreeRowsThreeRecordsAndACount) {
    CcForm* f = open();
    // The blanks around the address are not stored and do not show in the row.
    type(f, u"  a@example.jp "_s);
    type(f, u"山田@example.jp"_s);
    f->action(u"mnutuika"_s)->trigger();  // the menu entry adds the empty box as it stands

    // An empty address is a full entry as well: it has its own row, a record of 90 blanks and a
    // place in the count.
    EXPECT_EQ(rows(f->List3), (QStringList{u"a@example.jp"_s, u"山田@example.jp"_s, QString()}));
    // Three records of 92 bytes. 山田 takes four of the 90 address bytes in CP932.
    EXPECT_EQ(readBytes(ccPath()),
              ccBytes("a@example.jp") + ccBytes("\x8e\x52\x93\x63@example.jp") + ccBytes(""));
    EXPECT_EQ(f->Text3->text(), u"3"_s);
    EXPECT_TRUE(f->Text5->text().isEmpty());
    EXPECT_TRUE(services->messages.empty());

    // The compose window's pick takes the same road through the staging box.
    f->AddPickedAddress(u"b@example.jp"_s);
    // The hidden box keeps the picked address, and from there it is added like a typed one: row,
    // record and count.
    EXPECT_EQ(f->Text2->text(), u"b@example.jp"_s);
    EXPECT_EQ(f->List3->count(), 4);
    EXPECT_EQ(f->Text3->text(), u"4"_s);
    EXPECT_EQ(stores::readCcAddresses().value().last(), u"b@example.jp"_s);

    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_EQ(f->List3->count(), 0);
    // With no address left the count box is blank, it does not show 0.
    EXPECT_TRUE(f->Text3->text().isEmpty());
    // Clearing shortens the file to nothing but does not delete it.
    EXPECT_TRUE(QFile::exists(ccPath()));
    EXPECT_EQ(QFile(ccPath()).size(), 0);
    type(f, u"c@example.jp"_s);
    EXPECT_EQ(readBytes(ccPath()), ccBytes("c@example.jp")) << "record 1 again";
}

TEST_F(CcWindow, AnAddressWithoutCp932FormIsRefused) {
    CcForm* f = open();
    type(f, u"a@example.jp"_s);
    // The Korean character has no CP932 form, so the record cannot be written, and without a
    // record no row may appear.
    type(f, u"한@example.kr"_s);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.contains(u"한"_s));
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(rows(f->List3), QStringList{u"a@example.jp"_s});
    EXPECT_EQ(readBytes(ccPath()), ccBytes("a@example.jp")) << "rows and records stay in step";
    EXPECT_EQ(f->Text3->text(), u"1"_s);
    EXPECT_EQ(f->Text5->text(), u"한@example.kr"_s) << "kept for the user to mend";
}

TEST_F(CcWindow, ALeftOverListIsEmptiedAtLoadAndEveryCloseEmptiesIt) {
    // Two whole records, as a run that ended without closing the window would leave them.
    writeBytes(ccPath(), ccBytes("old@example.jp") + ccBytes("older@example.jp"));
    CcForm* f = open();
    EXPECT_EQ(QFile(ccPath()).size(), 0) << "a list from a stopped run sends to no one";
    EXPECT_EQ(f->List3->count(), 0);

    struct Close {
        const char* name;
        std::function<void(CcForm*)> close;
    };
    // Three ways out of the window. Each has to end the same: form deleted, file emptied, Cc mode
    // back to 0.
    const Close closes[] = {
        {"取り消し", [](CcForm* w) { QTest::mouseClick(w->Command3, Qt::LeftButton); }},
        {"the menu", [](CcForm* w) { w->action(u"mtorikeshi"_s)->trigger(); }},
        {"the close box", [](CcForm* w) { w->close(); }},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.name);
        // In the first round this is the form opened above, in the later ones a new one, as the
        // round before destroyed its form.
        CcForm* w = open();
        type(w, u"a@example.jp"_s);
        EXPECT_EQ(client::state().ccMode(), 1);
        // Turns null by itself when the form is deleted. The plain pointer must not be used after
        // the close.
        QPointer<CcForm> alive(w);
        c.close(w);
        // The deletion is only posted by the close, and no event loop runs here to carry it out,
        // so the posted event is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_FALSE(forms::ccFormExists());
        EXPECT_EQ(QFile(ccPath()).size(), 0);
        // The mode follows the form, 1 while it exists and 0 once it is gone, so nothing is sent
        // as Cc after the window is closed.
        EXPECT_EQ(client::state().ccMode(), 0);
    }
}

TEST_F(CcWindow, TheHelpSwitchSurvivesARestartUnderItsOwnKey) {
    // The file starts with another window's key, to show that saving the switch leaves other
    // entries alone.
    writeBytes(data(u"ini.ini"_s), "[EXEINI]\r\nNUMBER22=4000\r\n");
    CcForm* f = forms::ccForm();
    EXPECT_FALSE(f->Check1->isChecked());
    f->Check1->setChecked(true);
    // The switch is written when the form unloads, not when it is clicked, so the file is read
    // only after this.
    ASSERT_TRUE(f->unloadForm());
    EXPECT_TRUE(ini().contains(u"NUMBER35=1"_s)) << ini().toStdString();
    EXPECT_TRUE(ini().contains(u"NUMBER22=4000"_s)) << "the attachment window's height";

    // A new form, since the old one was unloaded. Its switch can only have come from the file.
    f = forms::ccForm();
    EXPECT_TRUE(f->Check1->isChecked());
    f->Check1->setChecked(false);
    ASSERT_TRUE(f->unloadForm());
    // Switching off is stored as 0, the key is not removed.
    EXPECT_TRUE(ini().contains(u"NUMBER35=0"_s));
    EXPECT_FALSE(forms::ccForm()->Check1->isChecked());
    // Without unloading, the next call would return this same form and not read the changed file.
    ASSERT_TRUE(forms::ccForm()->unloadForm());

    // A value other than 0 and 1 leaves the switch as designed.
    writeBytes(data(u"ini.ini"_s), "[EXEINI]\r\nNUMBER35=7\r\n");
    EXPECT_FALSE(forms::ccForm()->Check1->isChecked());
}

using testing_support::hover;

TEST_F(CcWindow, HoverHelpFollowsThePointerAndItsSwitch) {
    CcForm* f = open();
    // The help shows only with the switch on, and a new form has it off.
    f->Check1->setChecked(true);
    struct Step {
        const char* over;
        QWidget* control;
        QPoint at;
        QString help;  // empty: hidden
        int top;       // where the box stands afterwards, in twips
    };
    const QString clearHelp = u"Ccとして送信設定したメールアドレスをクリアします。"_s;
    const QString switchHelp = u"この画面での説明の表示・非表示の切り替えを行います。"_s;
    // The order matters. The rows that expect no help come straight after one that showed it, so
    // they check that the box is hidden again and not merely that it never appeared.
    const Step steps[] = {
        {"リストクリア", f->Command1, {}, clearHelp, 2640},
        {"the list", f->List3, QPoint(20, 20), QString(), 2640},
        {"取り消し", f->Command3, {}, u"Cc送信を中止します。"_s, 2640},
        {"件数", f->Label1_1, {}, QString(), 2640},  // text checked below
        {"the background", f, QPoint(f->width() - 3, f->height() - 3), QString(), 2640},
        {"説明", f->Label2, {}, switchHelp, 2640},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.over);
        hover(s.control, s.at);
        // The text for this label is long, so its beginning and one line break in the middle are
        // checked instead of the whole.
        if (s.control == f->Label1_1) {
            EXPECT_TRUE(f->Text1->isVisible());
            EXPECT_TRUE(f->Text1->toPlainText().startsWith(u"●「手動で入力」"_s));
            EXPECT_TRUE(f->Text1->toPlainText().contains(u"クリックして下さい。\n●「アドレス帳"_s));
        } else {
            EXPECT_EQ(f->Text1->isVisible(), !s.help.isEmpty());
            if (!s.help.isEmpty()) {
                EXPECT_EQ(f->Text1->toPlainText(), s.help);
            }
        }
        // Checked for the hidden cases too: hiding the box does not move it.
        EXPECT_EQ(f->Text1->y(), forms::twipsToPx(s.top));
    }

    // Off: the next hover over a button puts the box off the window; 説明 leaves it there.
    f->Check1->setChecked(false);
    hover(f->Command2);
    // A negative top puts the box above the window's upper edge, out of sight, although its text
    // is still filled in.
    EXPECT_EQ(f->Text1->y(), forms::twipsToPx(-4000));
    EXPECT_TRUE(f->Text1->toPlainText().startsWith(u"手動入力の際"_s));
    f->Check1->setChecked(true);
    // Switched on again, but this label changes only the text and not the position, so the box
    // stays outside the window.
    hover(f->Label2);
    EXPECT_EQ(f->Text1->y(), forms::twipsToPx(-4000));
    EXPECT_EQ(f->Text1->toPlainText(), switchHelp);
}

}  // namespace
