// The settings window and the start-up password window, through their real widgets.

#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "Account.h"
#include "ClientState.h"
#include "KidouForm.h"
#include "KojinForm.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "SetForm.h"
#include "client/main/ClientTest.h"
#include "profile/ProfileFile.h"
#include "secrets/Secrets.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/MissingModules.h"
#include "support/Settle.h"

using namespace Qt::StringLiterals;

namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

// As the user pastes: the text on the clipboard, then Ctrl+V in the box.
void paste(QLineEdit* box, const QString& text) {
    // A real key press takes the box's own paste path, where line breaks and control characters
    // are treated; setText() would go round it.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// As the user types: over the whole text, an empty text by deleting it.
void typeOver(QLineEdit* box, const QString& text) {
    // The first key replaces the selection and each further key changes the text again, so the
    // window sees each step in between: "12" passes through "1". An empty text has no keys to
    // send, which is why it needs the Backspace.
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// Works on the real forms and then looks at three places: the files on disk, the account in force
// and the shared client state. Closing a window with unloadForm() makes the next forms::setForm()
// build a new one, which is how the tests see what is read back from the files.
class SettingsWindow : public testing_support::ClientTest {
  protected:
    // Opens the file anew on each call, so it sees what is on disk now. A missing key gives no
    // value, which differs from a key stored with an empty text; several tests rely on that
    // difference.
    std::optional<QString> value(const QString& file, const QString& key) {
        return profile::ProfileFile(data(file)).readValue(QStringLiteral("EXEINI"), key);
    }
    // Every window gone, as at the end of a run: the next use starts the client anew.
    void endRun() {
        // The windows are collected first, since deleting them changes the list of top-level
        // widgets. Deleting one may take another with it; its QPointer then turns null, and
        // deleting null does nothing.
        QList<QPointer<forms::Form>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<forms::Form*>(w)) windows.append(f);
        for (const QPointer<forms::Form>& f : windows) delete f.data();
        // The account and the client state belong to the process and outlive the windows. Without
        // these resets the next start would find the old values in memory and not have to read
        // them from the files.
        resetAccount();
        client::state().reset();
    }
    // The login saved through the window, in the protected form; the window closed.
    void saveLogin(const QString& user, const QString& password) {
        SetForm* f = forms::setForm();
        f->IdText->setText(user);
        f->PassText->setText(password);
        // The box must be ticked before Command6 is clicked: unticked, the click puts the login in
        // force but does not write it to the file.
        f->Check3->setChecked(true);
        f->Command6->click();
        f->unloadForm();
    }
};

TEST_F(SettingsWindow, OpensOnItsThirdTabAndCancelStillStoresTheOptions) {
    SetForm* f = forms::setForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("設定"));
    EXPECT_EQ(f->SSTab1->currentIndex(), 2);
    EXPECT_EQ(f->SSTab1->tabText(0), QStringLiteral("迷惑、その他"));
    EXPECT_EQ(f->SSTab1->tabText(1), QStringLiteral("サーバー設定"));
    EXPECT_EQ(f->SSTab1->tabText(2), QStringLiteral("ID,PASS"));
    f->CancelCommand->click();
    // The existence check comes first because setForm() would create a new window if the old one
    // is gone. Either state counts as closed.
    EXPECT_FALSE(forms::setFormExists() && !forms::setForm()->isUnloaded());
    // With nothing changed in the window, these are the defaults. Cancelling writes them all the
    // same, so each key is present in the file even if its text is empty.
    const std::pair<const char*, const char*> expected[] = {{"NAME9", ""},     {"NUMBER14", "0"},
                                                            {"NUMBER15", "0"}, {"NUMBER16", "0"},
                                                            {"NUMBER18", "0"}, {"NAME12", ""}};
    for (const auto& [key, stored] : expected)
        EXPECT_EQ(value(QStringLiteral("ini.ini"), QString::fromLatin1(key)),
                  QString::fromLatin1(stored))
            << key;
}

// The boxes and the shared state are tied in both directions. The first half changes the state and
// reads the widgets; the second half works the widgets and reads the state, with no button pressed
// and no window closed in between.
TEST_F(SettingsWindow, ItsBoxesFollowTheSharedValuesAndHandBackWhatIsTyped) {
    SetForm* f = forms::setForm();
    client::ClientState& state = client::state();
    // Changes made elsewhere (the send matching NUMBER14, a new run's start) show at once.
    state.setKeepNoHistory(true);
    state.setHangUpAfterReceiving(true);
    state.setShowOnNewMail(true);
    state.setDisplayName(u"営業部 山田"_s);
    state.setVipAddress(u"vip@example.jp"_s);
    EXPECT_TRUE(f->Check1->isChecked());
    EXPECT_TRUE(f->Check2->isChecked());
    EXPECT_TRUE(f->Check4->isChecked());
    EXPECT_EQ(f->Text2->text(), u"営業部 山田"_s);
    EXPECT_EQ(f->Text3->text(), u"vip@example.jp"_s);
    // The window's own rule follows too: hanging up excludes an interval.
    EXPECT_FALSE(f->Text6->isEnabled());
    // Hanging up is switched off before the interval is set, as the two exclude each other. The
    // interval of 5 then locks the switch in its turn.
    state.setHangUpAfterReceiving(false);
    state.setCheckIntervalText(u"5"_s);
    EXPECT_EQ(f->Text6->text(), u"5"_s);
    EXPECT_FALSE(f->Check2->isEnabled());

    // What the user types is in force at once, also in the middle of a text.
    f->Text2->setFocus();
    // Typing at the front shows that the state follows each key, not just a finished entry or text
    // added at the end.
    f->Text2->setCursorPosition(0);
    QTest::keyClicks(f->Text2, u"HQ "_s);
    EXPECT_EQ(state.displayName(), u"HQ 営業部 山田"_s);
    QTest::mouseClick(f->Check1, Qt::LeftButton);
    EXPECT_FALSE(state.keepNoHistory());
    // The state hands the interval out as a number, although the box and the file keep it as text.
    typeOver(f->Text6, u"12"_s);
    EXPECT_EQ(state.checkInterval(), 12);

    // The memory window's two switches are views of the state as well.
    MemoryForm* memory = forms::memoryForm();
    // This switch is set from the state and the next one from the window, so each direction is
    // tried once here as well.
    state.setCleanBeforeReceiving(true);
    EXPECT_TRUE(memory->Check2->isChecked());
    memory->Check3->setChecked(true);
    EXPECT_TRUE(state.cleanWhenMemoryLow());
}

TEST_F(SettingsWindow, EveryWayOfClosingStoresTheOptions) {
    enum Route { Cancel, Cansel, CloseBox };
    for (Route route : {Cancel, Cansel, CloseBox}) {
        // The file is removed in each round, so the values found below can only come from this
        // round's way of closing.
        QFile::remove(data(QStringLiteral("ini.ini")));
        SetForm* f = forms::setForm();
        f->Text2->setText(QStringLiteral("差出人"));
        f->Check1->setChecked(true);
        f->Text6->setText(QStringLiteral("7"));
        f->Check4->setChecked(true);
        f->Text3->setText(QStringLiteral("vip@example.jp"));
        if (route == Cancel)
            f->CancelCommand->click();
        else if (route == Cansel)
            f->Command5->click();
        else
            f->close();
        // NUMBER15, the hang-up switch, stays 0: an interval of 7 is set, and the two exclude each
        // other.
        const std::pair<const char*, QString> expected[] = {
            {"NAME9", QStringLiteral("差出人")}, {"NUMBER14", QStringLiteral("1")},
            {"NUMBER15", QStringLiteral("0")},   {"NUMBER16", QStringLiteral("7")},
            {"NUMBER18", QStringLiteral("1")},   {"NAME12", QStringLiteral("vip@example.jp")}};
        for (const auto& [key, stored] : expected)
            EXPECT_EQ(value(QStringLiteral("ini.ini"), QString::fromLatin1(key)), stored)
                << key << " route " << route;
        // Closing has unloaded the first window, so this must be another object whose boxes are
        // filled from the stored options.
        SetForm* again = forms::setForm();
        EXPECT_NE(again, f);
        EXPECT_EQ(again->Text2->text(), QStringLiteral("差出人"));
        EXPECT_TRUE(again->Check1->isChecked());
        EXPECT_EQ(again->Text6->text(), QStringLiteral("7"));
        EXPECT_TRUE(again->Check4->isChecked());
        // Closed so that the next round gets a window of its own. This writes the options again,
        // but the next round begins by removing the file.
        again->unloadForm();
    }
}

// Compares whole files byte for byte, so the order of the keys, the blank before each number and
// the CR LF line ends all count. The name in the mail address is written in Shift_JIS: 山 is 8E 52
// and 田 is 93 63.
TEST_F(SettingsWindow, SetWritesTheAccountFileExactly) {
    SetForm* f = forms::setForm();
    f->SmtpText->setText(QStringLiteral("smtp.example.jp"));
    f->Pop3Text->setText(QStringLiteral("pop.example.jp"));
    f->MailText->setText(QStringLiteral("山田@example.jp"));
    f->ApopCheck->setChecked(true);
    f->OkCommand->click();
    EXPECT_EQ(readBytes(at(QStringLiteral("korvel.ini"))),
              QByteArray("SMTP=smtp.example.jp\r\nPOP3=pop.example.jp\r\nMAIL=\x8E\x52\x93\x63@"
                         "example.jp\r\nAPOP= 1\r\nSMTPAUTH= 0\r\n"));
    // The button also puts the account in force in memory, so no restart is needed for the next
    // session to use it.
    EXPECT_EQ(account::current().Pop3Server, QStringLiteral("pop.example.jp"));
    EXPECT_EQ(account::current().ApopFlag, 1);
    EXPECT_FALSE(account::current().SmtpAuth);
    // "設定" does not close the window.
    EXPECT_FALSE(f->isUnloaded());

    // The SMTP login switch, ticked as the user does, goes into force and into the file.
    f->SSTab1->setCurrentIndex(1);
    QTest::mouseClick(f->SmtpAuthCheck, Qt::LeftButton);
    f->SmtpText->setText(QStringLiteral("smtp.example.jp:587"));
    f->ApopCheck->setChecked(false);
    f->OkCommand->click();
    EXPECT_EQ(readBytes(at(QStringLiteral("korvel.ini"))),
              QByteArray("SMTP=smtp.example.jp:587\r\nPOP3=pop.example.jp\r\nMAIL=\x8E\x52\x93"
                         "\x63@example.jp\r\nAPOP= 0\r\nSMTPAUTH= 1\r\n"));
    EXPECT_TRUE(account::current().SmtpAuth);
}

// The options are stored however the window closes, but the account is not: its boxes are a draft
// until the "設定" button is clicked.
TEST_F(SettingsWindow, TheSmtpLoginSwitchShowsTheAccountAndTakesEffectOnlyBySet) {
    writeBytes(at(QStringLiteral("korvel.ini")),
               "SMTP=smtp.example.jp:587\r\nPOP3=pop.example.jp\r\nMAIL=me@example.jp\r\n"
               "APOP= 0\r\nSMTPAUTH= 1\r\n");
    forms::mainForm();  // the start-up reads the account file
    EXPECT_TRUE(account::current().SmtpAuth);
    SetForm* f = forms::setForm();
    EXPECT_TRUE(f->SmtpAuthCheck->isChecked());
    EXPECT_FALSE(f->ApopCheck->isChecked());
    // Unticked and left by "中止", the account and the file stay as they were.
    f->SmtpAuthCheck->setChecked(false);
    f->CancelCommand->click();
    EXPECT_TRUE(account::current().SmtpAuth);
    EXPECT_TRUE(readBytes(at(QStringLiteral("korvel.ini"))).endsWith("SMTPAUTH= 1\r\n"));
    // This is a new window, filled from the account in force, so the tick taken away in the
    // cancelled one is back.
    EXPECT_TRUE(forms::setForm()->SmtpAuthCheck->isChecked());
}

TEST_F(SettingsWindow, TheServerTabShowsEachCaptionWholeWithAnAccessKeyOfItsOwn) {
    SetForm* f = forms::setForm();
    // The window is shown before measuring, so that sizes and positions are those the user gets.
    f->show();
    f->SSTab1->setCurrentIndex(1);
    QWidget* tab = f->SSTab1->currentWidget();
    EXPECT_EQ(testing_support::clippedCaptions(tab), QStringList());
    // Each control stands clear of the others: the new switch fits between the APOP
    // switch and the buttons.
    const std::pair<const QWidget*, const char*> controls[] = {
        {f->SmtpText, "SmtpText"},           {f->Pop3Text, "Pop3Text"},
        {f->MailText, "MailText"},           {f->ApopCheck, "ApopCheck"},
        {f->SmtpAuthCheck, "SmtpAuthCheck"}, {f->OkCommand, "OkCommand"},
        {f->CancelCommand, "CancelCommand"}};
    // Containment is tested in the tab's coordinates through mapTo(), so it holds for a nested
    // control too. The overlap test compares geometry(), which is relative to the parent, and so
    // needs controls that share one parent.
    for (const auto& [a, aName] : controls) {
        EXPECT_TRUE(tab->rect().contains(QRect(a->mapTo(tab, QPoint(0, 0)), a->size()))) << aName;
        for (const auto& [b, bName] : controls) {
            if (a == b) continue;
            EXPECT_FALSE(a->geometry().intersects(b->geometry())) << aName << " over " << bName;
        }
    }
    // The access keys of the tab's captions and switches, each once.
    QStringList keys;
    // mnemonic() turns the letter after "&" into a key such as Alt+U and gives an empty sequence
    // for a caption without one. The empty ones are removed below, or they would count as
    // duplicates of each other.
    for (const QLabel* l : tab->findChildren<QLabel*>())
        keys << QKeySequence::mnemonic(l->text()).toString();
    for (const QAbstractButton* b : tab->findChildren<QAbstractButton*>())
        keys << QKeySequence::mnemonic(b->text()).toString();
    keys.removeAll(QString());
    QStringList distinct = keys;
    distinct.removeDuplicates();
    EXPECT_EQ(keys.size(), 5);
    // Both lists are equal only if nothing was removed as a duplicate; a key used twice would make
    // the distinct list shorter.
    EXPECT_EQ(distinct, keys);
    EXPECT_EQ(f->SmtpAuthCheck->text(), QStringLiteral("SMTP 認証を使用する(&U)"));
}

// An interval above 0 locks the hang-up switch, and a ticked switch locks the interval box. Text
// that is no whole number stays in the box as typed but counts as no interval, so it leaves the
// switch free.
TEST_F(SettingsWindow, TheIntervalAndTheHangUpExcludeEachOther) {
    SetForm* f = forms::setForm();
    EXPECT_EQ(f->Text6->text(), QStringLiteral("0"));
    // Set in turn: the switch is off only while a whole number above 0 is in the box.
    const std::tuple<QString, QString, bool> typed[] = {
        {QStringLiteral("-3"), QStringLiteral("-3"), true},
        {QStringLiteral("5分"), QStringLiteral("5分"), true},
        {QStringLiteral("10"), QStringLiteral("10"), false},
        {QStringLiteral("abc"), QStringLiteral("abc"), true},
        {QString(), QStringLiteral("0"), true},
        {QStringLiteral("2"), QStringLiteral("2"), false},
        {QStringLiteral("0"), QStringLiteral("0"), true},
    };
    for (const auto& [text, shown, enabled] : typed) {
        f->Text6->setText(text);
        EXPECT_EQ(f->Text6->text(), shown);
        EXPECT_EQ(f->Check2->isEnabled(), enabled) << qPrintable(text);
    }
    f->Check2->setChecked(true);
    EXPECT_FALSE(f->Text6->isEnabled());
    f->Check2->setChecked(false);
    EXPECT_TRUE(f->Text6->isEnabled());
    // The text is stored as it stands, not as the number it fails to be, so the user finds the
    // same entry again.
    f->Text6->setText(QStringLiteral("5分"));
    f->unloadForm();
    EXPECT_EQ(value(QStringLiteral("ini.ini"), QStringLiteral("NUMBER16")), QStringLiteral("5分"));

    // Both stored on (an edited file): both controls are disabled.
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNUMBER15=1\r\nNUMBER16=5\r\n");
    SetForm* again = forms::setForm();
    EXPECT_TRUE(again->Check2->isChecked());
    EXPECT_FALSE(again->Check2->isEnabled());
    EXPECT_FALSE(again->Text6->isEnabled());
}

// Ties the look of the settings window to what the main window's timer does. Both must judge the
// same text alike, or the switch would be locked with no automatic check running, or free while
// one runs.
TEST_F(SettingsWindow, TheHangUpSwitchFollowsTheIntervalTheAutomaticCheckUses) {
    MainForm* main = forms::mainForm();
    SetForm* f = forms::setForm();
    struct Case {
        std::vector<const char*> typed;
        bool enabled;
    };
    // The texts of a case are typed one after the other, and the last one decides. In {"10",
    // "abc"} the earlier 10 must not stay in force; " 7 " counts as 7 despite the blanks; "5min"
    // passes through a valid "5" on its way to an invalid text.
    const Case cases[] = {
        {{"10"}, false},         {{"10", "abc"}, true},
        {{"10", "5min"}, true},  {{"10", "-3"}, true},
        {{"10", "0"}, true},     {{"10", ""}, true},
        {{"10", " 7 "}, false},  {{"abc", "12"}, false},
        {{"-3", "2"}, false},    {{"5min", "abc", "1"}, false},
        {{"1", "2", "x"}, true},
    };
    for (const Case& c : cases) {
        // Each case starts from no interval, so nothing carries over from the case before.
        f->Text6->setText(QStringLiteral("0"));
        QString trace;
        for (const char* typed : c.typed) {
            const QString text = QString::fromLatin1(typed);
            typeOver(f->Text6, text);
            trace += u'"' + text + u'"' + u' ';
        }
        EXPECT_EQ(f->Check2->isEnabled(), c.enabled) << qPrintable(trace);
        // The automatic check counts exactly while the switch is off.
        main->AutoCheckSeconds = 0;
        main->Timer1_Timer();
        EXPECT_EQ(main->AutoCheckSeconds == 0, f->Check2->isEnabled()) << qPrintable(trace);
    }
}

// The options file holds one key to a line, so a line break inside a value would begin a line of
// its own. The box therefore turns breaks into blanks as the text is pasted, before it reaches the
// state or the file.
TEST_F(SettingsWindow, APastedLineBreakBecomesABlankAndNeverReachesTheFile) {
    // CR LF together makes one blank, a lone CR or LF also one, and a null character is dropped.
    // So "a\r\n\n\rb" has three breaks and gives three blanks. The null row passes its length of
    // 5, because the text would otherwise end at the null.
    const std::pair<QString, QString> pastes[] = {
        {QStringLiteral("山田\r\n太郎"), QStringLiteral("山田 太郎")},
        {QStringLiteral("山田\n太郎"), QStringLiteral("山田 太郎")},
        {QStringLiteral("山田\r太郎"), QStringLiteral("山田 太郎")},
        {QString::fromUtf16(u"山田\0太郎", 5), QStringLiteral("山田太郎")},
        {QStringLiteral("a\r\n\n\rb"), QStringLiteral("a   b")},
        {QStringLiteral("abc\nNUMBER31=1"), QStringLiteral("abc NUMBER31=1")},
    };
    for (const auto& [pasted, shown] : pastes) {
        QFile::remove(data(QStringLiteral("ini.ini")));
        SetForm* f = forms::setForm();
        f->Text2->clear();
        paste(f->Text2, pasted);
        EXPECT_EQ(f->Text2->text(), shown);
        f->unloadForm();
        EXPECT_EQ(value(QStringLiteral("ini.ini"), QStringLiteral("NAME9")), shown);
        // The pasted "NUMBER31=1" is part of the name's value and must not be readable as a key.
        EXPECT_FALSE(value(QStringLiteral("ini.ini"), QStringLiteral("NUMBER31")));
        const QByteArray file = readBytes(data(QStringLiteral("ini.ini")));
        // Seven line ends: the section line and the six options the window stores. Counting CR and
        // LF separately also rules out a lone one of either kind.
        EXPECT_EQ(file.count('\n'), 7) << file.constData();
        EXPECT_EQ(file.count('\r'), 7) << file.constData();
        EXPECT_FALSE(file.contains('\0'));
    }
}

TEST_F(SettingsWindow, APastedDisplayNameCannotHideTheStartUpPassword) {
    // The display name stands before the start-up password in the file: the window
    // was closed once before the password was set.
    forms::setForm()->unloadForm();
    KojinForm* kojin = forms::kojinForm();
    kojin->Text1->setText(QStringLiteral("Himitsu"));
    kojin->Text2->setText(QStringLiteral("Himitsu"));
    // The answer to the question Command1 asks before it stores the password; it has to be queued
    // before the click.
    services->answers.push_back(true);
    kojin->Command1->click();
    ASSERT_TRUE(kojin->isUnloaded());

    services->messages.clear();
    SetForm* f = forms::setForm();
    // Written with its line breaks, the second line would read as the start of another section.
    // The start-up password behind it would then no longer belong to EXEINI, and the client would
    // start without asking for it.
    paste(f->Text2, QStringLiteral("山田太郎\n[営業部]\n03-1234-5678"));
    f->unloadForm();
    EXPECT_TRUE(services->messages.empty());

    // The start-up password is asked for when a run begins, so the client has to be started anew
    // from its files.
    endRun();
    MainForm* main = forms::mainForm();
    // The main window exists but stays hidden until the prompt takes the right password; the click
    // on Command1 below is what shows it.
    EXPECT_FALSE(main->isVisible());
    ASSERT_TRUE(forms::kidouFormExists());
    KidouForm* prompt = forms::kidouForm();
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(client::state().displayName(), QStringLiteral("山田太郎 [営業部] 03-1234-5678"));
    prompt->Text1->setText(QStringLiteral("Himitsu"));
    prompt->Command1->click();
    EXPECT_TRUE(main->isVisible());
}

TEST_F(SettingsWindow, ATypedTextTheFileCannotHoldKeepsItsStoredValue) {
    // Stores good texts first: "kept" has a meaning only if the file already holds a value for the
    // key.
    SetForm* before = forms::setForm();
    before->Text2->setText(QStringLiteral("差出人"));
    before->Text3->setText(QStringLiteral("vip@example.jp"));
    before->unloadForm();
    ASSERT_TRUE(services->messages.empty());

    struct Case {
        // A pointer to the member rather than to a box, because each round works on a new window
        // that does not exist yet when the table is made.
        QLineEdit* SetForm::*box;
        QString typed;
        const char* key;
        QString kept;
        QString message;
    };
    // The message names the caption of the field and each character that cannot be stored. A
    // repeated one is listed once: "Café ṣṣ" reports é and ṣ. The emoji takes two UTF-16 units but
    // is reported as one character.
    const Case cases[] = {
        {&SetForm::Text3, QStringLiteral("vip😀@example.jp"), "NAME12",
         QStringLiteral("vip@example.jp"),
         QStringLiteral("「VIPアドレス」に設定ファイルに保存できない文字（😀）が含まれています。"
                        "\nこの項目は保存しませんでした。")},
        {&SetForm::Text2, QStringLiteral("Café ṣṣ"), "NAME9", QStringLiteral("差出人"),
         QStringLiteral("「差出人の表示名」に設定ファイルに保存できない文字（é、ṣ）が含まれていま"
                        "す。\nこの項目は保存しませんでした。")},
    };
    for (const Case& c : cases) {
        services->messages.clear();
        SetForm* f = forms::setForm();
        (f->*c.box)->setText(c.typed);
        f->Check4->setChecked(true);
        f->unloadForm();
        // One message for one bad field; the other box still holds a text that can be stored and
        // must not be reported.
        ASSERT_EQ(services->messages.size(), 1u) << c.key;
        EXPECT_EQ(services->messages[0].text, c.message);
        EXPECT_EQ(value(QStringLiteral("ini.ini"), QString::fromLatin1(c.key)), c.kept);
        // The other options are stored all the same.
        EXPECT_EQ(value(QStringLiteral("ini.ini"), QStringLiteral("NUMBER18")),
                  QStringLiteral("1"));
        // Puts the starting point back for the next case: the file is made anew from good texts in
        // both boxes, so the value kept there does not depend on the case before.
        QFile::remove(data(QStringLiteral("ini.ini")));
        SetForm* again = forms::setForm();
        again->Text2->setText(QStringLiteral("差出人"));
        again->Text3->setText(QStringLiteral("vip@example.jp"));
        again->unloadForm();
    }
}

// The account and the login are each written as a whole or not at all. That differs from the
// options, where just the bad item is left out and the rest is stored.
TEST_F(SettingsWindow, TheAccountAndTheLoginAreNotStoredWithTextTheFilesCannotHold) {
    SetForm* f = forms::setForm();
    f->SmtpText->setText(QStringLiteral("smtp.example.jp"));
    f->Pop3Text->setText(QStringLiteral("pop.example.jp"));
    f->MailText->setText(QStringLiteral("taro@example.jp"));
    f->OkCommand->click();
    f->IdText->setText(QStringLiteral("alice"));
    f->PassText->setText(QStringLiteral("secret"));
    f->Check3->setChecked(true);
    f->Command6->click();
    ASSERT_TRUE(services->messages.empty());
    const QString account = at(QStringLiteral("korvel.ini"));
    const QString login = data(QStringLiteral("iniIdPass.ini"));
    // Both files are compared in full after each refused click, so a partial write or a touched
    // neighbouring key would show.
    const QByteArray accountBefore = readBytes(account);
    const QByteArray loginBefore = readBytes(login);

    struct Case {
        QLineEdit* SetForm::*box;
        QPushButton* SetForm::*button;
        const char16_t* field;
    };
    const Case cases[] = {
        {&SetForm::SmtpText, &SetForm::OkCommand, u"「SMTPサーバー名」"},
        {&SetForm::Pop3Text, &SetForm::OkCommand, u"「POP3サーバー名」"},
        {&SetForm::MailText, &SetForm::OkCommand, u"「メールアドレス」"},
        {&SetForm::IdText, &SetForm::Command6, u"「ID」"},
    };
    for (const Case& c : cases) {
        services->messages.clear();
        const QString good = (f->*c.box)->text();
        (f->*c.box)->setText(QStringLiteral("ṣ") + good);
        (f->*c.button)->click();
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_TRUE(services->messages[0].text.contains(QString::fromUtf16(c.field)))
            << qPrintable(services->messages[0].text);
        EXPECT_EQ(readBytes(account), accountBefore);
        EXPECT_EQ(readBytes(login), loginBefore);
        (f->*c.box)->setText(good);
    }
}

// The click does two separate things: it puts the ID and password in force for this run, and it
// writes them to the file only if Check3 is ticked.
TEST_F(SettingsWindow, TheLoginIsSavedProtectedOnlyWhenAsked) {
    SetForm* f = forms::setForm();
    f->IdText->setText(QStringLiteral("alice"));
    f->PassText->setText(QStringLiteral("パス word"));
    f->Command6->click();  // not ticked: only the switch is written
    EXPECT_EQ(account::current().PopUserId, QStringLiteral("alice"));
    EXPECT_EQ(account::current().PopPassword, QStringLiteral("パス word"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME3")), QStringLiteral("0"));
    EXPECT_FALSE(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME2")));

    f->Check3->setChecked(true);
    f->Command6->click();
    const QByteArray file = readBytes(data(QStringLiteral("iniIdPass.ini")));
    // Looks for "word", the ASCII part of the password, because those bytes would be the same in
    // Shift_JIS and in UTF-8. The check thus works without knowing the encoding.
    EXPECT_FALSE(file.contains("word")) << file.constData();
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME")),
              QStringLiteral("alice"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME3")), QStringLiteral("1"));
    f->unloadForm();
    // Read when the window shows: the start creates the window and loads no cryptography.
    SetForm* again = forms::setForm();
    // A protected password is left out when the window is created and filled in by show(); the
    // empty box here is the expected state in between.
    EXPECT_EQ(again->PassText->text(), QString());
    again->show();
    EXPECT_EQ(again->PassText->text(), QStringLiteral("パス word"));
    // The tick is not taken from the file, although NAME3 is 1 there. Saving has to be asked for
    // again in each window.
    EXPECT_FALSE(again->Check3->isChecked());
}

// Unticked, the click writes NAME3=0 and leaves NAME and NAME2 alone. The new login is in force
// for this run while the file still holds the old one.
TEST_F(SettingsWindow, OkWithoutSavingKeepsAnEarlierSavedLogin) {
    writeBytes(data(QStringLiteral("iniIdPass.ini")),
               "[EXEINI]\r\nNAME=old\r\nNAME2=oldpass\r\nNAME3=1\r\n");
    SetForm* f = forms::setForm();
    f->IdText->setText(QStringLiteral("new"));
    f->PassText->setText(QStringLiteral("newpass"));
    f->Command6->click();
    EXPECT_EQ(account::current().PopUserId, QStringLiteral("new"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME")),
              QStringLiteral("old"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME2")),
              QStringLiteral("oldpass"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME3")), QStringLiteral("0"));
}

// A password stored as plain text needs no decryption, so it is in the box as soon as the window
// is created. After it has been saved again in protected form, it appears only with show().
TEST_F(SettingsWindow, APlainPasswordFromBeforeWorksAndIsThenStoredProtected) {
    writeBytes(data(QStringLiteral("iniIdPass.ini")),
               "[EXEINI]\r\nNAME=alice\r\nNAME2=oldsecret\r\nNAME3=1\r\n");
    SetForm* f = forms::setForm();
    EXPECT_EQ(f->PassText->text(), QStringLiteral("oldsecret"));
    f->Check3->setChecked(true);
    f->Command6->click();
    EXPECT_FALSE(readBytes(data(QStringLiteral("iniIdPass.ini"))).contains("oldsecret"));
    f->unloadForm();
    forms::setForm()->show();
    EXPECT_EQ(forms::setForm()->PassText->text(), QStringLiteral("oldsecret"));
}

// A core file would contain the password held in memory. Taking it up therefore clears the
// process's dumpable flag, which on Linux stops core dumps. The plain password is used here
// because it is read without showing the window.
TEST_F(SettingsWindow, OnceItHoldsThePasswordTheClientWritesNoCoreFile) {
    writeBytes(data(QStringLiteral("iniIdPass.ini")),
               "[EXEINI]\r\nNAME=alice\r\nNAME2=oldsecret\r\nNAME3=1\r\n");
    // Set to 1 first, so that the 0 found below is the work of the settings window and not of an
    // earlier test. prctl() takes variable arguments and reads them as long values, hence the L on
    // each.
    ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 1L, 0L, 0L, 0L), 0);
    EXPECT_EQ(forms::setForm()->PassText->text(), QStringLiteral("oldsecret"));
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0L, 0L, 0L, 0L), 0);
    // The flag belongs to the whole process, so it is set back for the tests that follow.
    ASSERT_EQ(::prctl(PR_SET_DUMPABLE, 1L, 0L, 0L, 0L), 0);
}

TEST_F(SettingsWindow, AStoredPasswordThatCannotBeRecoveredCountsAsNone) {
    saveLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    // The key is lost (another machine, a new account).
    QDir(at(QStringLiteral("config"))).removeRecursively();
    forms::setForm()->show();
    EXPECT_EQ(forms::setForm()->PassText->text(), QString());
    EXPECT_TRUE(services->messages.empty());
    EXPECT_EQ(forms::setForm()->IdText->text(), QStringLiteral("alice"));
}

// Without the secrets module a saved password is not shown and a new one is not saved;
// each time the user is told which file is missing, and the saved login stays as it was.
TEST_F(SettingsWindow, WithoutTheSecretsModuleASavedPasswordIsNeitherShownNorReplaced) {
    saveLogin(QStringLiteral("alice"), QStringLiteral("secret"));
    const QByteArray login = readBytes(data(QStringLiteral("iniIdPass.ini")));
    // Makes sure that the password is in protected form; a plain one would be shown without the
    // module and the test would prove nothing.
    ASSERT_TRUE(login.contains("NAME2=tvsb1:"));
    SetForm* f = nullptr;
    {
        // The module is missing only while this object lives, so the block marks which steps run
        // without it.
        const testing_support::MissingModules missing({QStringLiteral("tovaro-secrets")});
        f = forms::setForm();
        f->show();
        // Lets the events posted by showing the window run while the module is still missing;
        // after the block they would find it again.
        ASSERT_TRUE(testing_support::postedEventsHandled());
        EXPECT_EQ(f->PassText->text(), QString());
        f->PassText->setText(QStringLiteral("other"));
        f->Check3->setChecked(true);
        f->Command6->click();
    }
    // One message comes from showing the saved password and one from trying to save the new one.
    ASSERT_EQ(services->messages.size(), 2u);
    for (const auto& m : services->messages)
        EXPECT_TRUE(m.text.contains(QStringLiteral("「lib/tovaro-secrets.so」")))
            << qPrintable(m.text);
    EXPECT_EQ(readBytes(data(QStringLiteral("iniIdPass.ini"))), login);
    f->unloadForm();
    // With the module back, the old password can be read again, so the refused save with "other"
    // has left it usable.
    forms::setForm()->show();
    EXPECT_EQ(forms::setForm()->PassText->text(), QStringLiteral("secret"));
}

TEST_F(SettingsWindow, TheDisplayNameReachesTheMainWindowAtOnce) {
    forms::mainForm();
    // No button is clicked and the window stays open: the box writes straight to the shared state,
    // which is where the name is checked.
    forms::setForm()->Text2->setText(QStringLiteral("山田太郎"));
    EXPECT_EQ(client::state().displayName(), QStringLiteral("山田太郎"));
}

class PasswordWindow : public testing_support::ClientTest {
  protected:
    QString stored() {
        return profile::ProfileFile(data(QStringLiteral("ini.ini")))
            .readValue(QStringLiteral("EXEINI"), QStringLiteral("NAME10"))
            .value_or(QStringLiteral("<missing>"));
    }
};

// Two things stand before the store: both boxes must agree, and the question that follows must be
// answered with yes. Each is refused here once, and the file must not have the key at the end.
TEST_F(PasswordWindow, AMismatchOrANoStoresNothing) {
    KojinForm* f = forms::kojinForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("個人用パスワード"));
    f->Text1->setText(QStringLiteral("abc"));
    f->Text2->setText(QStringLiteral("abd"));
    f->Command1->click();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text,
              QStringLiteral("入力間違いです。同じパスワードが入らなければいけません。\n確認をして"
                             "もう一度入力し直して下さい。"));
    // After a mismatch only the second box is emptied, so the user repeats just the confirmation.
    // After the answer no, the first box is emptied too, and the window stays open.
    EXPECT_EQ(f->Text1->text(), QStringLiteral("abc"));
    EXPECT_EQ(f->Text2->text(), QString());
    f->Text2->setText(QStringLiteral("abc"));
    services->answers.push_back(false);
    f->Command1->click();
    EXPECT_EQ(f->Text1->text(), QString());
    EXPECT_FALSE(f->isUnloaded());
    EXPECT_EQ(stored(), QStringLiteral("<missing>"));
}

TEST_F(PasswordWindow, AConfirmedPasswordIsStoredAsAHash) {
    KojinForm* f = forms::kojinForm();
    f->Text1->setText(QStringLiteral("Himitsu"));
    f->Text2->setText(QStringLiteral("Himitsu"));
    services->answers.push_back(true);
    f->Command1->click();
    EXPECT_TRUE(f->isUnloaded());
    const QString hash = stored();
    EXPECT_FALSE(hash.contains(QStringLiteral("Himitsu")));
    // A hash cannot be read back, so the test asks the check function whether the password fits.
    // The second call differs only in its first letter: capitals count.
    EXPECT_TRUE(secrets::checkStartupPassword(QStringLiteral("Himitsu"), hash));
    EXPECT_FALSE(secrets::checkStartupPassword(QStringLiteral("himitsu"), hash));

    // The empty password removes the protection.
    KojinForm* again = forms::kojinForm();
    services->answers.push_back(true);
    // Both boxes of the new window are empty and so agree, and the question is answered with yes.
    // The key stays in the file with an empty value; had it been removed, stored() would give the
    // text for a missing key.
    again->Command1->click();
    EXPECT_EQ(stored(), QString());
}

TEST_F(PasswordWindow, EveryPasswordBoxShowsAnAsteriskForEachCharacter) {
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"settings", forms::setForm()->PassText},
        {"set", forms::kojinForm()->Text1},
        {"confirm", forms::kojinForm()->Text2},
        {"start-up", forms::kidouForm()->Text1},
    };
    for (const auto& [name, box] : boxes) {
        box->clear();
        // The text is typed, not set: an echo mode that shows characters during editing would pass
        // with setText() but fail here. text() still holds the real password, while displayText()
        // is what the screen shows.
        QTest::keyClicks(box, QStringLiteral("abc"));
        EXPECT_EQ(box->text(), QStringLiteral("abc")) << name;
        EXPECT_EQ(box->displayText(), QStringLiteral("***")) << name;
    }
}

}  // namespace
