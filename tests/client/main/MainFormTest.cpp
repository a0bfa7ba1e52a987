// The main window's start-up and shutdown, driven through its real widgets.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include "BrowserView.h"
#include "ClientState.h"
#include "KidouForm.h"
#include "KojinForm.h"
#include "MailStore.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "SetForm.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "VaultMove.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "paths/ProgramFolder.h"
#include "profile/ProfileFile.h"
#include "secrets/Secrets.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/MissingModules.h"
#include "support/ReadOnlyFolder.h"
#include "support/Settle.h"

namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

// Checks the main window's start-up, shutdown, settings, password prompt, menus and pictures,
// partly in this process and partly by running the client's real program. Tests inside the process
// write the settings files first, because the window reads them while it is made, then call
// forms::mainForm() and look at widgets, shared state, recorded messages and files. Tests with a
// real process start it on the same program folder and wait until its start-up writes are done
// before they judge it. Ending the program inside the test process shows as a ProgramEnded
// exception.
class MainWindow : public testing_support::ClientTest {
  protected:
    // The client's own program on this test's program folder, headless.
    QProcessEnvironment clientEnvironment() {
        // Starts from the test's own environment, so that libraries and locale are found as usual,
        // and replaces only what would lead the client to the user's folders or need a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVARO_PROGRAM_DIR"), root());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), at(QStringLiteral("config")));
        env.insert(QStringLiteral("TOVARO_SECRET_STORE"), QStringLiteral("file"));
        return env;
    }
    // Until a started client is past its lock and its last start-up write (the stores
    // are counted after both).
    bool waitForStartUpWrites() {
        // At most 400 waits of 50 ms, about 20 seconds. The file that is awaited is one of the
        // stores that a first start creates.
        for (int i = 0; i < 400; ++i) {
            QThread::msleep(50);
            if (QFile::exists(data(QStringLiteral("kvldata80.data")))) return true;
        }
        return false;
    }
    // Until a started client's main thread waits in its event loop with nothing left to
    // do: its start-up, and what that posted, is behind it. The thread is seen waiting
    // for events several times in a row, as a queued call wakes it only briefly.
    static bool waitUntilIdle(const QProcess& client) {
        // Linux shows here what a process is blocked in: a line that begins with the system call's
        // number, or the word \"running\" when it is not blocked.
        const QString syscall = QStringLiteral("/proc/%1/syscall").arg(client.processId());
        const auto waitingForEvents = [&] {
            const QByteArray now = readBytes(syscall);
            const qsizetype end = now.indexOf(' ');
            // An unreadable file comes back without a space, and so does \"running\"; both mean
            // not waiting.
            if (end <= 0) return false;
            bool ok = false;
            const long number = now.left(end).toLong(&ok);
#ifdef SYS_poll
            // Some architectures have no poll call and do not define its number, so this check is
            // compiled only where it exists; ppoll is checked in either case.
            if (ok && number == SYS_poll) return true;
#endif
            return ok && number == SYS_ppoll;
        };
        int inARow = 0;
        return QTest::qWaitFor(
            [&] {
                // One miss sets the count back to zero, so five scattered hits do not pass for an
                // idle client.
                inARow = waitingForEvents() ? inARow + 1 : 0;
                return inARow >= 5;
            },
            60000);
    }
    // The client's own program started on this folder and past its start-up writes.
    void startClient(QProcess& client) {
        client.setProcessEnvironment(clientEnvironment());
        // Root can read the /proc files directly. For another user the program goes through
        // unshare, which replaces itself with the client, so processId() is still the client's
        // own.
        if (::geteuid() == 0) {
            client.start(QStringLiteral(TOVARO_CLIENT_BINARY), {});
        } else {
            // The client makes itself undumpable, which closes its /proc files (maps,
            // syscall) to a user without CAP_SYS_PTRACE. Started in a user namespace of
            // the test's own, it is open to the test, which holds every capability there.
            client.start(QStringLiteral("/usr/bin/unshare"),
                         {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                          QStringLiteral("--"), QStringLiteral(TOVARO_CLIENT_BINARY)});
        }
        // An ASSERT in a helper leaves only the helper, so callers wrap this call in
        // ASSERT_NO_FATAL_FAILURE; without that a test would go on with a client that never
        // started.
        ASSERT_TRUE(client.waitForStarted());
        ASSERT_TRUE(waitForStartUpWrites());
    }
    // The window is its menu bar over the fixed 7755 x 5475 twip client area.
    void expectDesignLayout(MainForm* f) {
        // Looked up by object name, as the area below the menu bar is a plain child widget.
        const QWidget* client = f->findChild<QWidget*>(QStringLiteral("client"));
        ASSERT_TRUE(client);
        // At 15 twips to a pixel, 7755 / 15 = 517 and 5475 / 15 = 365.
        EXPECT_EQ(client->size(), QSize(517, 365));
        EXPECT_EQ(client->y(), f->menuBar()->height());
        EXPECT_EQ(f->size(), QSize(517, f->menuBar()->height() + 365));
        // Asking for another size must change nothing, which shows that the window is fixed and
        // not merely started at this size.
        f->resize(800, 600);
        EXPECT_EQ(f->size(), QSize(517, f->menuBar()->height() + 365));
    }
    // Opens the file anew at each call, so it sees what is stored now and not what the client
    // holds in memory. An absent key gives \"<missing>\", which keeps it apart from a key stored
    // with an empty value.
    QString iniValue(const QString& file, const QString& key,
                     const QString& section = QStringLiteral("EXEINI")) {
        return profile::ProfileFile(data(file))
            .readValue(section, key)
            .value_or(QStringLiteral("<missing>"));
    }
};

// With no settings and no stores on disk, everything checked here is a default: the stores are
// created empty, the counts are 0 and the optional windows stay away.
TEST_F(MainWindow, FirstStartInAnEmptyProgramFolder) {
    MainForm* f = forms::mainForm();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Tovaro　Ver 1.30"));
    expectDesignLayout(f);
    for (const char* store : {"kvldata2.data", "kvldata5.data", "kvldata80.data"}) {
        EXPECT_TRUE(QFile::exists(data(QString::fromLatin1(store)))) << store;
        // Created, but with no bytes: an empty store is an empty file without a header, which is
        // why the counts below are 0.
        EXPECT_EQ(QFile(data(QString::fromLatin1(store))).size(), 0) << store;
    }
    EXPECT_EQ(f->Text3->text(), QStringLiteral("0"));
    EXPECT_EQ(f->Text4->text(), QStringLiteral("0"));
    EXPECT_EQ(f->Text15->text(), QStringLiteral("0"));
    // This value is written during start-up itself; the ones checked after unloadForm() are
    // written at shutdown.
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NUMBER13")), QStringLiteral("0"));
    // The still picture, no password, memory switches off, nothing started.
    EXPECT_FALSE(f->Image1->isHidden());
    EXPECT_TRUE(f->Picture5->isHidden());
    EXPECT_FALSE(forms::kidouFormExists());
    // Asking for the memory window creates it if it is not there yet, so this also checks the
    // defaults it begins with.
    EXPECT_FALSE(forms::memoryForm()->Check1->isChecked());
    EXPECT_TRUE(services->starts.empty());
    EXPECT_TRUE(f->Picture2->isHidden());
    EXPECT_TRUE(f->Picture4->isHidden());
    // The date of a sent mail, from the clock.
    EXPECT_EQ(client::state().dateText(), QStringLiteral("2026/01/02  03:04:05"));

    // The settings are written before the program ends, so they can be read from the file once the
    // exception has been caught.
    EXPECT_THROW(f->unloadForm(), testing_support::ProgramEnded);
    // No text was ever stored under NAME8, so the shutdown writes this default word rather than an
    // empty value.
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NAME8")),
              QStringLiteral("GetPPSErr"));
    for (const char* key : {"NUMBER7", "NUMBER30", "NUMBER31"})
        EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QString::fromLatin1(key)),
                  QStringLiteral("0"))
            << key;
}

// Builds by hand the state that a kill in the middle of a move leaves behind, then expects the
// next start to finish the move and clear away the leftovers without a message.
TEST_F(MainWindow, StartUpFinishesACutShortVaultMoveAndDropsWhatKilledCompactionsAndJournalsLeft) {
    QByteArray kept;
    for (int i = 1; i <= 3; ++i) {
        stores::MailRecord r;
        r.fill(QStringLiteral("件名%1").arg(i), QString(), QStringLiteral("a@example.jp"),
               QStringLiteral("本文"));
        ASSERT_TRUE(stores::AppendRecord(stores::storePath(stores::Store::Received), r));
        // Collects the bytes of records 1 and 3, which is what the received store must hold once
        // record 2 has gone to the vault.
        if (i != 2) kept += r.bytes().toByteArray();
    }
    stores::MailRecord copy;
    // The same fields as record 2, so the journal describes a copy that matches what still lies in
    // the received store.
    copy.fill(QStringLiteral("件名2"), QString(), QStringLiteral("a@example.jp"),
              QStringLiteral("本文"));
    // As a client killed right after the copy went into the vault leaves them.
    stores::VaultMove move(stores::Store::Received, 2, stores::Store::GoldVault, copy);
    ASSERT_TRUE(move.writeJournal());
    // The journal is written and the copy appended, but the original is not taken out, so the mail
    // is in both stores when the client starts.
    ASSERT_TRUE(move.appendCopy());
    // Temporary store files are known by their full names, journal replacements by a leading dot
    // and a suffix of six characters after the journal's name.
    const QStringList leftovers{
        data(QStringLiteral("KVLDATA2.TMP")), data(QStringLiteral("KVLDATA6.TMP")),
        data(QStringLiteral("KVLDATA20.TMP")), data(QStringLiteral("KVLDATA50.TMP")),
        at(QStringLiteral("Subject/KVLDATA12.TMP")),
        // The journals' replacements, as a kill before their rename leaves them.
        data(QStringLiteral(".金庫移動.log.a1B2c3")), data(QStringLiteral(".受信済み.log.Zz09aQ")),
        data(QStringLiteral(".送信中.log.000000"))};
    // Files that only look alike stay.
    const QStringList others{data(QStringLiteral(".金庫移動.log.abc")),
                             data(QStringLiteral("受信済み.log.a1B2c3"))};
    // writeBytes needs the folder to be there for the leftover that lies under Subject.
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("Subject"))));
    for (const QString& path : leftovers + others) writeBytes(path, QByteArray(40000, 'x'));

    MainForm* f = forms::mainForm();
    EXPECT_EQ(readBytes(stores::storePath(stores::Store::Received)), kept);
    // Exactly one copy: finishing the move must not append a second one to the vault, since the
    // first was already written.
    EXPECT_EQ(readBytes(stores::storePath(stores::Store::GoldVault)), copy.bytes().toByteArray());
    // The journal goes once the move is complete; if it stayed, the next start would take the move
    // for unfinished again.
    EXPECT_FALSE(QFile::exists(stores::VaultMove::defaultJournalPath()));
    for (const QString& path : leftovers) EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
    for (const QString& path : others) EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
    // The mails are counted after the repair, so the window shows two received and not three.
    EXPECT_EQ(f->Text3->text(), QStringLiteral("2"));
    EXPECT_TRUE(services->messages.empty());
}

// Each value written here is followed to the place that uses it: check boxes, shared state or the
// settings window. Switches that are neighbours get different values, so a mix-up between them
// would show.
TEST_F(MainWindow, StartUpReadsTheStoredSettingsIntoItsWindows) {
    // The four bytes of NAME9 are Shift_JIS and must come out as 山田 below. They are given as
    // escapes because the settings file is not UTF-8 like this source.
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNUMBER7=1\r\nNUMBER13=1\r\nNUMBER28=42\r\nNUMBER30=1\r\nNUMBER31="
               "0\r\nNUMBER32=1\r\n"
               "NAME8=kept\r\nNAME9=\x8E\x52\x93\x63\r\nNAME12=vip@example.jp\r\n");
    // The mail account lies in a file of its own beside the data folder and has no section line.
    // The port stays part of the POP3 host text and comes back unsplit.
    writeBytes(
        at(QStringLiteral("korvel.ini")),
        "SMTP=smtp.example.jp\r\nPOP3=pop.example.jp:1110\r\nMAIL=me@example.jp\r\nAPOP=99999\r\n");
    MainForm* f = forms::mainForm();
    EXPECT_TRUE(f->Check1->isChecked());
    EXPECT_EQ(client::state().keptSwitch(), 1);
    EXPECT_EQ(client::state().growthCount(), 42);
    // Check5 follows NUMBER30=1 and Check6 follows NUMBER31=0.
    EXPECT_TRUE(f->Check5->isChecked());
    EXPECT_FALSE(f->Check6->isChecked());
    EXPECT_EQ(client::state().keptText(), QStringLiteral("kept"));
    EXPECT_EQ(client::state().displayName(), QStringLiteral("山田"));
    EXPECT_EQ(client::state().ownAddress(), QStringLiteral("me@example.jp"));
    // The memory cleaner starts with the client when asked to.
    ASSERT_EQ(services->starts.size(), 1u);
    EXPECT_TRUE(services->starts[0].program.endsWith(QStringLiteral("DATA/Fdata/Sivrak")));

    SetForm* set = forms::setForm();
    // Asking for the settings window makes it without showing it, so its fields can be read while
    // it stays out of sight.
    EXPECT_FALSE(set->isVisible());
    EXPECT_EQ(set->SmtpText->text(), QStringLiteral("smtp.example.jp"));
    EXPECT_EQ(set->Pop3Text->text(), QStringLiteral("pop.example.jp:1110"));
    EXPECT_EQ(set->MailText->text(), QStringLiteral("me@example.jp"));
    // A number too large for 16 bits still means APOP.
    EXPECT_TRUE(set->ApopCheck->isChecked());
    EXPECT_EQ(set->Text3->text(), QStringLiteral("vip@example.jp"));
}

TEST_F(MainWindow, TheStandbyViewOpensTheChosenPage) {
    // One file says which view is used, where 1 is the flash view; the other says which page it
    // opens. NAME=3 leads to Flash/3.html in the program folder.
    writeBytes(data(QStringLiteral("FStay.ini")), "[EXEINI]\r\nNUMBER=1\r\n");
    writeBytes(data(QStringLiteral("Stay.ini")), "[EXEINI]\r\nNAME=3\r\n");
    MainForm* f = forms::mainForm();
    // The two views take each other's place: when the flash view shows, the still picture is
    // hidden.
    EXPECT_TRUE(f->Image1->isHidden());
    EXPECT_FALSE(f->Picture5->isHidden());
    EXPECT_EQ(f->WebBrowser1->address(), QUrl::fromLocalFile(at(QStringLiteral("Flash/3.html"))));
}

TEST_F(MainWindow, TheBackgroundPictureOrTheBuiltInOne) {
    // A picture by its name but not by its content, so a check of the ending alone would let it
    // through.
    writeBytes(at(QStringLiteral("not-a-picture.png")), "text");
    QImage image(8, 6, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(at(QStringLiteral("mine.png"))));
    // The test picture is 8 by 6 and the built-in one 401 by 300, so the size alone tells which of
    // them is shown.
    const QSize builtIn(401, 300);
    // No key, an empty value, a path that does not exist and a file that is no picture fall back
    // to the built-in one; only the readable picture replaces it.
    const std::pair<QByteArray, QSize> cases[] = {
        {"", builtIn},
        {"NAME22=\r\n", builtIn},
        {"NAME22=/nonexistent/picture.png\r\n", builtIn},
        {"NAME22=" + QFile::encodeName(at(QStringLiteral("not-a-picture.png"))) + "\r\n", builtIn},
        {"NAME22=" + QFile::encodeName(at(QStringLiteral("mine.png"))) + "\r\n", QSize(8, 6)},
    };
    for (const auto& [line, size] : cases) {
        // Written before the window is made, since the stored picture is read at start.
        writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\n" + line);
        MainForm* f = forms::mainForm();
        EXPECT_EQ(f->Image1->pixmap().size(), size) << line.constData();
        // The picture's size must not pull the window with it: the layout stays the same for 8 by
        // 6 as for 401 by 300.
        expectDesignLayout(f);
        // Without this the next pass would be handed the same window again and would not read the
        // new file.
        delete f;
    }
}

TEST_F(MainWindow, GarbledSettingsFilesStillStart) {
    QByteArray garbage;
    // 37 shares no factor with 256, so the first 256 steps already give each byte value once, zero
    // bytes and line ends among them.
    for (int i = 0; i < 600; ++i) garbage.append(char((i * 37) % 256));
    // After the noise come damaged lines that look nearly right: a section without its closing
    // bracket, a doubled equals sign, a line without a key, and lone Shift_JIS lead bytes with no
    // second byte.
    garbage += "\r\n[EXEINI\r\nNUMBER7==\r\n=\x81\r\n[\r\nAPOP=\x82\r\n";
    for (const char* file :
         {"ini.ini", "iniIdPass.ini", "FStay.ini", "Stay.ini", "DATA/Fdata/Sivraker.ini"})
        writeBytes(data(QString::fromLatin1(file)), garbage);
    writeBytes(at(QStringLiteral("korvel.ini")), garbage);
    MainForm* f = forms::mainForm();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Text3->text(), QStringLiteral("0"));
    // Garbage must not be taken for a stored start-up password, which would lock the user out
    // behind a prompt that no password opens.
    EXPECT_FALSE(forms::kidouFormExists());
}

// Runs the same check for a hashed password and for one stored as plain text. A value that differs
// only in case must fail for both, so neither path may compare loosely.
TEST_F(MainWindow, TheStoredPasswordHashedOrFromBeforeIsCheckedExactly) {
    const platform::Result<QString> hashed = secrets::hashStartupPassword(QStringLiteral("Kagi"));
    ASSERT_TRUE(hashed.ok());
    for (const QString& stored : {hashed.value(), QStringLiteral("Kagi")}) {
        writeBytes(data(QStringLiteral("ini.ini")),
                   "[EXEINI]\r\nNAME10=" + stored.toLatin1() + "\r\n");
        MainForm* f = forms::mainForm();
        KidouForm* prompt = forms::kidouForm();
        prompt->Text1->setText(QStringLiteral("KAGI"));
        // Clicks the prompt's real button, so the whole way from the typed text to the showing of
        // the main window is covered.
        prompt->Command1->click();
        EXPECT_FALSE(f->isVisible()) << qPrintable(stored);
        prompt->Text1->setText(QStringLiteral("Kagi"));
        prompt->Command1->click();
        EXPECT_TRUE(f->isVisible()) << qPrintable(stored);
        // Both windows go, so that the next pass reads the other stored form and makes its own
        // prompt.
        delete prompt;
        delete f;
    }
}

// The start-up password is checked by the secrets module: without it nobody gets in, and
// the prompt says which file is missing; once the module is there, the password lets the
// user in.
TEST_F(MainWindow, WithoutTheSecretsModuleTheStartUpPasswordLetsNobodyIn) {
    // Hashed while the secrets module can still be loaded; within the block below this call would
    // fail as well.
    const platform::Result<QString> hashed = secrets::hashStartupPassword(QStringLiteral("Kagi"));
    ASSERT_TRUE(hashed.ok());
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNAME10=" + hashed.value().toLatin1() + "\r\n");
    MainForm* f = forms::mainForm();
    KidouForm* prompt = forms::kidouForm();
    {
        // The module counts as missing only while this object lives, and the inner braces end its
        // life before the second try.
        const testing_support::MissingModules missing({QStringLiteral("tovaro-secrets")});
        prompt->Text1->setText(QStringLiteral("Kagi"));
        prompt->Command1->click();
    }
    // A check that cannot be made counts as a refusal, not as a pass.
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(prompt->isVisible());
    ASSERT_EQ(services->messages.size(), 1u);
    // The message names what could not be done and which file is needed, so the user can tell it
    // from a wrong password.
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("起動パスワードの確認")));
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("「lib/tovaro-secrets.so」")))
        << qPrintable(services->messages[0].text);

    // The password is not typed again: a check that could not run leaves the text in the box,
    // while a wrong password clears it.
    prompt->Command1->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(prompt->isVisible());
}

// The client's own program started with a saved login, account and store: nothing it does
// at start needs the mail, TLS or password libraries, which only a receive, a send or a
// password loads.
TEST_F(MainWindow, TheStartMapsNoMailTlsPasswordOrBrowserLibrary) {
    writeBytes(
        at(QStringLiteral("korvel.ini")),
        "SMTP=smtp.example.jp\r\nPOP3=pop.example.jp\r\nMAIL=taro@example.jp\r\nAPOP= 1\r\n");
    // A saved login is there so that the client has something it could be tempted to unlock at
    // start.
    writeBytes(data(QStringLiteral("iniIdPass.ini")),
               "[EXEINI]\r\nNAME=alice\r\nNAME2=tvsb1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
               "AAAA\r\nNAME3=1\r\n");
    QProcess client;
    // Past its start-up, and a while idle.
    ASSERT_NO_FATAL_FAILURE(startClient(client));
    ASSERT_TRUE(waitUntilIdle(client));
    // Linux lists here each file mapped into the process, loaded libraries included. It must be
    // read before the kill, as the entry is gone with the process.
    const QByteArray maps = readBytes(QStringLiteral("/proc/%1/maps").arg(client.processId()));
    EXPECT_EQ(client.state(), QProcess::Running);
    client.kill();
    client.waitForFinished();
    // A guard for the checks below: an unread, empty list contains none of the unwanted names
    // either and would let them pass for nothing.
    ASSERT_TRUE(maps.contains("libQt6Widgets")) << "the maps were not read";
    for (const char* library :
         {"libcurl", "libgmime", "libsodium", "libsecret", "libgnutls", "libgssapi_krb5", "libldap",
          "libssh2", "libgpgme", "libxml2", "tovaro-mail", "tovaro-secrets", "tovaro-browser",
          "libQt6WebEngine"})
        EXPECT_FALSE(maps.contains(library)) << library;
}

// Start-up runs to its end behind the prompt; the password decides only whether the window is
// shown.
TEST_F(MainWindow, AStartUpPasswordKeepsTheWindowHiddenUntilItIsGiven) {
    const platform::Result<QString> hashed =
        secrets::hashStartupPassword(QStringLiteral("Himitsu 1"));
    ASSERT_TRUE(hashed.ok());
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNAME10=" + hashed.value().toLatin1() + "\r\nNUMBER30=1\r\n");
    MainForm* f = forms::mainForm();
    // Start-up finished behind the prompt.
    EXPECT_FALSE(f->isVisible());
    // The box is ticked from NUMBER30=1 and the timer runs, so the settings were read and the
    // clock goes on although nobody has given the password yet.
    EXPECT_TRUE(f->Check5->isChecked());
    EXPECT_TRUE(f->Timer2->isActive());
    KidouForm* prompt = forms::kidouForm();
    EXPECT_TRUE(prompt->isVisible());

    // Wrong by case, by a missing space and by being empty, so trimming or folding the input
    // before the comparison would be noticed.
    for (const QString& wrong :
         {QStringLiteral("himitsu 1"), QStringLiteral("Himitsu1"), QString()}) {
        prompt->Text1->setText(wrong);
        prompt->Command1->click();
        EXPECT_FALSE(f->isVisible()) << qPrintable(wrong);
        // The box is emptied after each refusal, so the next try starts from nothing.
        EXPECT_EQ(prompt->Text1->text(), QString());
    }
    // One message for each of the three refusals, the empty one included.
    ASSERT_EQ(services->messages.size(), 3u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("パスワードが違います。"));

    prompt->Text1->setText(QStringLiteral("Himitsu 1"));
    prompt->Command1->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(prompt->isVisible());
}

// A send that the last run left cut off is told once, when the user is in: not before
// the start-up password, which would show its recipients to anyone.
TEST_F(MainWindow, ASendCutOffLastTimeIsToldOnceTheUserIsIn) {
    const platform::Result<QString> hashed = secrets::hashStartupPassword(QStringLiteral("pw"));
    ASSERT_TRUE(hashed.ok());
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNAME10=" + hashed.value().toLatin1() + "\r\n");
    const QString journal = data(QStringLiteral("送信中.log"));
    writeBytes(journal, "N 2\nR " + QByteArray("one@example.jp").toHex() + "\nR " +
                            QByteArray("two@example.jp").toHex() + "\nA 1\n");
    MainForm* f = forms::mainForm();
    // Runs whatever start-up has posted, so the silence checked next is a real one and not just a
    // message that has not come yet.
    ASSERT_TRUE(testing_support::postedEventsHandled());
    EXPECT_TRUE(services->messages.empty());
    // The record must stay while the prompt is up. If it were dropped now, ending the program here
    // would lose the news for good.
    EXPECT_TRUE(QFile::exists(journal));

    KidouForm* prompt = forms::kidouForm();
    prompt->Text1->setText(QStringLiteral("pw"));
    prompt->Command1->click();
    // The message comes from a posted call after the window is shown, not from within the click,
    // so the test retries until it is there.
    QTRY_COMPARE(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, QStringLiteral("送信の中断"));
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("2 通のうち 1 通は送信済み")))
        << services->messages[0].text.toStdString();
    // Only the recipient who got nothing is listed, on a line of its own.
    EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("\ntwo@example.jp")));
    // Removed once it has been told, so the next start does not tell it again.
    EXPECT_FALSE(QFile::exists(journal));
    // Showing the window a second time must not repeat the message, as the telling is tied to the
    // first showing.
    f->hide();
    f->show();
    ASSERT_TRUE(testing_support::postedEventsHandled());
    EXPECT_EQ(services->messages.size(), 1u);
}

TEST_F(MainWindow, CancellingThePromptEndsTheProgram) {
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNAME10=plain-from-before\r\n");
    MainForm* f = forms::mainForm();
    EXPECT_FALSE(f->isVisible());
    // Cancelling throws out of the click as the program's end. The main window stays hidden on
    // this way out as well.
    EXPECT_THROW(forms::kidouForm()->Command2->click(), testing_support::ProgramEnded);
    EXPECT_FALSE(f->isVisible());
}

// A menu as text: "name:caption" per entry, "-" per separator, a submenu's
// entries in brackets after it; "(off)" marks an entry that is disabled.
QString describe(const QMenu* menu) {
    // Builds the text in menu order, so a moved entry makes the comparison fail just as a missing
    // or renamed one does.
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
            continue;
        }
        // For an entry that opens a submenu the name is taken from the menu itself, as that is
        // where it is set.
        QString entry = (a->menu() ? a->menu()->objectName() : a->objectName()) + u':' + a->text();
        if (!a->isEnabled()) entry += QStringLiteral("(off)");
        // Calls itself for the submenu, so nesting of any depth is written out, as in
        // \"mkinko:金庫[mnukin2:金の金庫（開く） ...]\".
        if (a->menu()) entry += u'[' + describe(a->menu()) + u']';
        out << entry;
    }
    return out.join(u' ');
}

// Gives \"name:text/tooltip\" for each key, as in \"Taiki:待機/待機画面の呼出\", so a tooltip that was lost
// or swapped shows up too.
QString describe(const QToolBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions())
        out << a->objectName() + u':' + a->text() + u'/' + a->toolTip() +
                   (a->isEnabled() ? QString() : QStringLiteral("(off)"));
    return out.join(u' ');
}

// Compares each menu and toolbar as one text, so an entry that is added, removed, renamed, moved
// or disabled has to be changed here as well.
TEST_F(MainWindow, MenusToolbarsAndPopupCarryEveryEntry) {
    MainForm* f = forms::mainForm();
    const QList<QAction*> top = f->menuBar()->actions();
    // Stops here if the count is wrong, because the loop below indexes both lists up to 4.
    ASSERT_EQ(top.size(), 4);
    const std::pair<QString, QString> menus[] = {
        {QStringLiteral("ファイル(&F)"),
         QStringLiteral(
             "mdesk:デスクトップにショートカット - "
             "mshinkida:新規作成[mshinki:新規作成（アドレス帳閉） "
             "mnushikiadores2:新規作成（アドレス帳開）] - mjyushin:受信 - mtyakushin:着信履歴 "
             "mkinkoda:金庫[mnukin:金の金庫（開く） mnugin:銀の金庫（開く） "
             "mnudou:銅の金庫（開く）] - "
             "msouhin:送信履歴 mviproom:VipRoom(&V) - mnutenpfold:添付フォルダ操作 "
             "maddress:アドレス帳 - "
             "mend:終了")},
        {QStringLiteral("設定(&T)"),
         QStringLiteral("mset:各種設定 mnuspam:Spam/迷惑メール撃退 mnukojin:個人用パスワード - "
                        "mtime:アナログ時計 "
                        "mdovrin:Dovrin mnuair:Glidor mkarenda:カレンダー - "
                        "mdizizod:dizizod成育状態を見る "
                        "mdizizodresset:dizizod成育のリセット - "
                        "mflash:新着イベントの設定(&E) mgamen:画面切替(&G) mtaiki:待機(&W) "
                        "mhaikei:背景画(&B) mstay:待ち受け(&S) - "
                        "mnutask:タスクトレイに常駐 - msmall:Small")},
        {QStringLiteral("HELP(&H)"),
         QStringLiteral("mtorisetu:取り扱い（HELP） mhp:ホームページ(&P)(off)")},
        {QStringLiteral("メモリ(&M)"),
         QStringLiteral("mmemoset:設定 - mjyouhou:メモリ情報[mclean:メモリの掃除を今実行 - "
                        "mshow:メモリ情報を見る "
                        "mclose:メモリ情報を閉じる]")},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(top[i]->text(), menus[i].first);
        // Printing the menu's caption tells which of the four texts differs.
        EXPECT_EQ(describe(top[i]->menu()), menus[i].second) << qPrintable(menus[i].first);
    }
    EXPECT_EQ(
        describe(f->pictureMenu()),
        QStringLiteral(
            "mshinki2:新規作成[mpopupshinki:新規作成（アドレス帳閉） "
            "mpopupshinkiadrress:新規作成（アドレス帳開）] - "
            "mpopupjyushin:受信 - mpopuptyakushin:着信履歴 mkinko:金庫[mnukin2:金の金庫（開く） "
            "mnugin2:銀の金庫（開く） mnudou2:銅の金庫（開く）] - mpopupsoushin:送信履歴 - "
            "mtenpfold:添付フォルダ操作 mpopset:設定 - mtask2:タスクトレイに常駐"));
    EXPECT_EQ(describe(f->tbToolBar),
              QStringLiteral("New:新規作成/新規作成 Jyushin:受信/受信 Tyakushin:着信履歴/着信履歴 "
                             "Soushin:メール送信履歴/メール送信履歴 Vip:VipRoom/VipRoom "
                             "Address:アドレス帳/アドレス帳 "
                             "Fold:添付フォルダ/添付フォルダ "
                             "FLASH:新着イベントの設定/新着イベントの設定 Help:ヘルプ/ヘルプ"));
    EXPECT_EQ(
        describe(f->Toolbar1),
        QStringLiteral(
            "Set:設定/設定 MojiColor:画面切替/待ち受けでの、通常画面、フラッシュ画面の切り替え "
            "Taiki:待機/待機画面の呼出 "
            "Pass:パーソナル/個人用パスワードの設定 BackPicture:背景画/メイン画面の背景画 "
            "Stay:待ち受け/待ち受け画面のフラッシュの選択"));

    // What works now opens its window.
    f->menuAction(QStringLiteral("mset"))->trigger();
    // Asked for after the trigger: the form function hands back the window that the command has
    // just opened.
    EXPECT_TRUE(forms::setForm()->isVisible());
    f->menuAction(QStringLiteral("mnukojin"))->trigger();
    EXPECT_TRUE(forms::kojinForm()->isVisible());
    f->menuAction(QStringLiteral("mmemoset"))->trigger();
    EXPECT_TRUE(forms::memoryForm()->isVisible());

    // Only a right click on the still picture pops up its menu.
    QTest::mouseClick(f->Image1, Qt::LeftButton);
    // The left click comes first, while the menu is still closed; after the right click it would
    // prove nothing.
    EXPECT_FALSE(f->pictureMenu()->isVisible());
    QTest::mouseClick(f->Image1, Qt::RightButton);
    EXPECT_TRUE(f->pictureMenu()->isVisible());
    f->pictureMenu()->close();

    // "終了" ends at once, writing nothing.
    EXPECT_THROW(f->menuAction(QStringLiteral("mend"))->trigger(), testing_support::ProgramEnded);
    // NAME8 is among the values that an ordinary shutdown writes, so its absence shows that this
    // way out skips the saving. The file itself may exist, as start-up writes to it.
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("ini.ini"))) &&
                 readBytes(data(QStringLiteral("ini.ini"))).contains("NAME8"));
}

// The client's own program, started twice on one program folder.
TEST_F(MainWindow, ASecondClientEndsAtOnceAndChangesNoSetting) {
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNUMBER28=7\r\nNUMBER7=1\r\nNUMBER13=0\r\n");
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startClient(first));
    // The first client has to be quite done: one of its own late writes would otherwise look like
    // a change made by the second.
    ASSERT_TRUE(waitUntilIdle(first));
    const QByteArray ini = readBytes(data(QStringLiteral("ini.ini")));
    const QString petCopy = data(QStringLiteral("DATA/Ddata/DATA/ini.ini"));
    // The copy is taken away so that its return can only be the second client's work.
    ASSERT_TRUE(QFile::remove(petCopy));

    QProcess second;
    second.setProcessEnvironment(clientEnvironment());
    second.start(QStringLiteral(TOVARO_CLIENT_BINARY), {});
    EXPECT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(readBytes(data(QStringLiteral("ini.ini"))), ini);
    // The fish's copy is made before the second client finds the folder taken and ends, so it is
    // back with the current settings while ini.ini stays as it was.
    EXPECT_EQ(readBytes(petCopy), ini);
    // The second client must leave the first one running, not take its place.
    EXPECT_EQ(first.state(), QProcess::Running);
    // Killed, not closed: the checks are over and no shutdown writes are wanted.
    first.kill();
    first.waitForFinished();
}

TEST_F(MainWindow, TheRuntimeLockIsNamedAfterTheProgramFolderHoweverItIsSpelt) {
    // A symbolic link to the program folder, so one of the spellings below differs by name and not
    // just by extra characters.
    ASSERT_TRUE(QFile::link(root(), at(QStringLiteral("alias"))));
    const QString runtime = at(QStringLiteral("runtime"));
    // Set before the path is asked for, since the lock goes into the folder that this variable
    // names.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString lock = instance::runtimeLockPath(root());
    EXPECT_EQ(QFileInfo(lock).path(), runtime);
    // A trailing slash, a detour through DATA and a link all mean the same folder. If they gave
    // different names, two clients could run on one folder at once.
    for (const QString& spelling :
         {root() + QStringLiteral("/"), root() + QStringLiteral("/./DATA/.."),
          at(QStringLiteral("alias"))}) {
        EXPECT_EQ(instance::runtimeLockPath(spelling), lock) << qPrintable(spelling);
    }
    // The other way round, a different folder must give a different lock, or clients on separate
    // folders would shut each other out.
    EXPECT_NE(instance::runtimeLockPath(at(QStringLiteral("DATA"))), lock);

    // Without a runtime folder the lock goes into the temporary folder, which every user
    // shares: its name carries the user.
    qunsetenv("XDG_RUNTIME_DIR");
    const QFileInfo shared(instance::runtimeLockPath(root()));
    EXPECT_EQ(shared.path(), QDir::tempPath());
    // Without the user's number two users would meet on one file name in the shared folder, and
    // the second could be refused a file that belongs to the first.
    EXPECT_TRUE(shared.fileName().contains(QStringLiteral("-%1-").arg(::geteuid())))
        << qPrintable(shared.fileName());
    // section() drops what stands before the first dash, so this compares the part that depends on
    // the program folder: it is the same in both places.
    EXPECT_TRUE(shared.fileName().endsWith(QFileInfo(lock).fileName().section(u'-', 1)));
}

// Whether process pid holds a flock() lock on the file at path; /proc/locks is read, so
// that looking takes no lock that the client could find taken.
bool holdsLock(qint64 pid, const QString& path) {
    // The lock list names files by inode, not by path, so the path is turned into its inode number
    // first. A file that does not exist yet is simply not locked.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return false;
    // The colon belongs to the match: the list writes device and inode as \"08:01:5678\", and
    // without it inode 678 would match the end of 5678.
    const QByteArray inode = ':' + QByteArray::number(quint64(st.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // After the spaces are evened out, field 1 is the kind of lock, 4 the process and 5 the
        // device with the inode. A process that still waits for a lock has an arrow in field 1 and
        // so does not count.
        if (f.size() >= 6 && f[1] == "FLOCK" && f[4] == QByteArray::number(pid) &&
            f[5].endsWith(inode))
            return true;
    }
    return false;
}

// The first client is past its lock once it holds the lock file in its runtime folder.
bool waitUntilLocked(const QProcess& client, const QString& runtime) {
    for (int i = 0; i < 400; ++i) {
        // The lock file's name depends on the program folder, so it is found by its ending.
        // Exactly one is expected, as each test gives the client a runtime folder of its own.
        const QStringList locks = QDir(runtime).entryList({QStringLiteral("*.lock")});
        if (locks.size() == 1 && holdsLock(client.processId(), runtime + u'/' + locks[0]))
            return true;
        if (client.state() != QProcess::Running) return false;
        QThread::msleep(50);
    }
    return false;
}

// Makes the folder with its parents and closes it to everyone but the owner, as a runtime folder
// should be. It returns the path so that a call can stand in a declaration.
QString madeFolder(const QString& path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Starts two real clients on one program folder under conditions where one of the two lock files
// cannot do the work, so the other has to. Each test picks the runtime folders, waits until the
// first client holds its lock and only then starts the second. Starting both at once would leave
// open which of them should end.
class SecondClient : public MainWindow {
  protected:
    // Unlike the environment of the base class, this one also moves the home, cache and data
    // folders, so that a client running as another user finds places it may write to.
    QProcessEnvironment environment(const QString& runtime, const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOVARO_PROGRAM_DIR"), root());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TOVARO_SECRET_STORE"), QStringLiteral("file"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        return env;
    }
    // The client's own program; without root, when it should not write through modes.
    void start(QProcess& client, const QProcessEnvironment& env, bool withoutRoot) {
        client.setProcessEnvironment(env);
        if (withoutRoot) {
            // The modifier runs in the child between fork and exec, so it affects the client and
            // not the test. It uses _exit because exit would run the test program's own clean-up
            // in the child.
            client.setChildProcessModifier([] {
                if (!testing_support::leaveRoot()) ::_exit(kCannotLeaveRoot);
            });
        }
        client.start(QStringLiteral(TOVARO_CLIENT_BINARY), {});
        ASSERT_TRUE(client.waitForStarted());
    }
    static void expectItEndsAtOnce(QProcess& second, QProcess& first) {
        // The second client must end by itself within 30 seconds, and with code 0, since finding
        // another client is no error.
        EXPECT_TRUE(second.waitForFinished(30000)) << "two clients run on one program folder";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(first.state(), QProcess::Running);
        // Ends both in any case, so a failed check leaves no client behind to hold the locks or
        // write into the folder.
        second.kill();
        second.waitForFinished();
        first.kill();
        first.waitForFinished();
    }
    // Differs from 0, the code of a client that ends normally, so the two cannot be mistaken for
    // each other.
    static constexpr int kCannotLeaveRoot = 97;
};

// A data folder that cannot be written (on read-only media, or another user's): the
// lock in the runtime folder keeps a second client out.
TEST_F(SecondClient, EndsAtOnceBesideAReadOnlyDataFolder) {
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNUMBER28=7\r\n");
    const QString home = madeFolder(at(QStringLiteral("nobody")));
    const QString runtime = madeFolder(home + QStringLiteral("/runtime"));
    // A child that has given up root no longer owns what the test made, so these two are handed
    // over. Without them it could not make its runtime lock at all.
    for (const QString& f : {home, runtime}) testing_support::giveToChildUser(f);
    // Made after ini.ini is written, and kept in a variable so that the folder stays read-only
    // while both clients run.
    const testing_support::ReadOnlyFolder readOnly(paths::dataDir(), root());
    const QProcessEnvironment env = environment(runtime, home);

    QProcess first;
    start(first, env, true);
    const bool locked = waitUntilLocked(first, runtime);
    // A child that could not give up root would write through the read-only modes and test
    // nothing, so the case is skipped then and not failed.
    if (!locked && first.exitCode() == kCannotLeaveRoot)
        GTEST_SKIP() << "no process that cannot write the data folder";
    ASSERT_TRUE(locked) << first.readAllStandardError().toStdString();
    QProcess second;
    start(second, env, true);
    expectItEndsAtOnce(second, first);
    // No lock file in the data folder means that the runtime lock alone kept the second client
    // out.
    EXPECT_FALSE(QFile::exists(data(QStringLiteral("Tovaro.lock"))))
        << "the data folder was written";
}

// Two users, or two machines, on one shared program folder: each has a runtime folder
// of its own, and the lock in the data folder keeps the second client out.
TEST_F(SecondClient, EndsAtOnceWithARuntimeFolderOfItsOwn) {
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNUMBER28=7\r\n");
    const QString home = madeFolder(at(QStringLiteral("home")));
    // Two runtime folders, so each client gets its runtime lock without meeting the other one.
    const QString runtimeA = madeFolder(at(QStringLiteral("runtime-a")));
    const QString runtimeB = madeFolder(at(QStringLiteral("runtime-b")));

    QProcess first;
    start(first, environment(runtimeA, home), false);
    ASSERT_TRUE(waitUntilLocked(first, runtimeA));
    // The runtime lock is not enough to wait for here: the second client can be stopped only by
    // the lock in the data folder, so the first must hold that one before the second starts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return holdsLock(first.processId(), data(QStringLiteral("Tovaro.lock"))); }, 30000));
    QProcess second;
    start(second, environment(runtimeB, home), false);
    expectItEndsAtOnce(second, first);
}

TEST_F(MainWindow, ADataFolderThatCannotBeMadeEndsTheProgramWithAMessage) {
    // An ordinary file stands where the program folder should be, and nothing can be created
    // beneath it.
    writeBytes(at(QStringLiteral("a-file")), "not a folder");
    qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(at(QStringLiteral("a-file"))));
    // The program ends while the window is still being made, after it has told the user why; going
    // on without a data folder would leave it nowhere to store mail.
    EXPECT_THROW(forms::mainForm(), testing_support::ProgramEnded);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.startsWith(QStringLiteral("データフォルダ")))
        << qPrintable(services->messages[0].text);
}

// Finds a key of the left toolbar by its object name. It gives null for an unknown name, and the
// tests use the result without checking, so the name has to be one that the bar has.
QAction* leftKey(MainForm* f, const char* key) {
    for (QAction* a : f->Toolbar1->actions())
        if (a->objectName() == QLatin1String(key)) return a;
    return nullptr;
}

TEST_F(MainWindow, TheScreenSwitchKeyTogglesTheStandbyViewAndStoresIt) {
    // Starts in the flash view so that the first press leads back to the still picture and the
    // second press returns.
    writeBytes(data(QStringLiteral("FStay.ini")), "[EXEINI]\r\nNUMBER=1\r\n");
    writeBytes(data(QStringLiteral("Stay.ini")), "[EXEINI]\r\nNAME=GetPPSErr\r\n");
    MainForm* f = forms::mainForm();
    EXPECT_TRUE(f->WebBrowser1->address().isEmpty());  // no page chosen: none opened
    leftKey(f, "MojiColor")->trigger();
    EXPECT_FALSE(f->Image1->isHidden());
    EXPECT_TRUE(f->Picture5->isHidden());
    // The view on screen, the shared state and the stored file are checked one after another,
    // because the key has to change all three together.
    EXPECT_EQ(client::state().standbyView(), 0);
    EXPECT_EQ(iniValue(QStringLiteral("FStay.ini"), QStringLiteral("NUMBER")), QStringLiteral("0"));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.startsWith(
        QStringLiteral("待ち受け画面に「通常」の素材が選択されました。\n")));

    // Changes the chosen page behind the running client's back. The address must stay empty after
    // the next press, which shows that the file is not read again.
    writeBytes(data(QStringLiteral("Stay.ini")),
               "[EXEINI]\r\nNAME=2\r\n");  // read only when the chooser is created
    leftKey(f, "MojiColor")->trigger();
    EXPECT_TRUE(f->Image1->isHidden());
    EXPECT_FALSE(f->Picture5->isHidden());
    EXPECT_EQ(iniValue(QStringLiteral("FStay.ini"), QStringLiteral("NUMBER")), QStringLiteral("1"));
    EXPECT_TRUE(f->WebBrowser1->address().isEmpty());
    EXPECT_TRUE(services->messages[1].text.startsWith(
        QStringLiteral("待ち受け画面に「フラッシュ」素材が選択されました。")));
}

TEST_F(MainWindow, TheBackgroundKeyStoresAPictureAndIgnoresACancel) {
    MainForm* f = forms::mainForm();
    // A small picture of a known size, told apart from the built-in one by its size at the end.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(at(QStringLiteral("背景.png"))));
    writeBytes(at(QStringLiteral("notes.txt")), "not a picture");

    // One entry for each time the file dialog opens, used in this order; the first stands for a
    // dialog that was cancelled.
    services->fileNames = {QString(), at(QStringLiteral("notes.txt")),
                           at(QStringLiteral("背景.png"))};
    leftKey(f, "BackPicture")->trigger();  // cancelled
    leftKey(f, "BackPicture")->trigger();  // not a picture
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NAME22")),
              QStringLiteral("<missing>"));
    // Two presses gave one message: a cancel passes in silence, while a file that is no picture is
    // reported.
    EXPECT_EQ(services->messages.size(), 1u);
    leftKey(f, "BackPicture")->trigger();
    // The name with Japanese characters must come back from the settings file just as it was
    // chosen.
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NAME22")),
              at(QStringLiteral("背景.png")));
    // The new picture shows at once, without a restart.
    EXPECT_EQ(f->Image1->pixmap().size(), QSize(8, 6));
}

TEST_F(MainWindow, APipeIsNoBackgroundPictureAndIsNeverWaitedFor) {
    // Reading a pipe waits until something writes to it: the program would stand still.
    const QString pipe = at(QStringLiteral("背景.png"));
    // A pipe with a picture's name. Nothing ever writes to it, so a client that opened it for
    // reading would hang this test instead of failing a check.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    MainForm* f = forms::mainForm();
    services->fileNames = {pipe};
    leftKey(f, "BackPicture")->trigger();
    ASSERT_EQ(services->messages.size(), 1u);
    // The refusal is the one given for any unreadable picture, so a pipe needs no wording of its
    // own.
    EXPECT_TRUE(services->messages[0].text.startsWith(
        QStringLiteral("このファイルは画像として読み込めません。")));
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NAME22")),
              QStringLiteral("<missing>"));
    // The window goes so that the call at the end makes a new one, which reads the stored path
    // while it starts.
    delete f;

    // One stored before it became a pipe: the start shows the built-in picture.
    ASSERT_TRUE(settings::write(settings::keys::backgroundPicture, pipe));
    EXPECT_EQ(forms::mainForm()->Image1->pixmap().size(), QSize(401, 300));
}

// Two ways in which a path does not fit the settings file. A character outside its encoding is
// refused before the picture changes; a line break makes only the saving fail, so the picture
// stays for this run.
TEST_F(MainWindow, ABackgroundPictureWhosePathTheSettingsCannotHoldIsNotStored) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The folder, how the refusal begins, and the picture shown for the rest of the run.
    const std::tuple<QString, QString, QSize> cases[] = {
        {QStringLiteral("Café"),
         QStringLiteral("「背景画」に設定ファイルに保存できない文字（é）が含まれています。\n背景画"
                        "は変わりません。"),
         QSize(401, 300)},
        {QStringLiteral("写真\n[EXEINI]"), QStringLiteral("背景画の設定を保存できませんでした。"),
         QSize(8, 6)},
    };
    for (const auto& [folder, message, shown] : cases) {
        services->messages.clear();
        MainForm* f = forms::mainForm();
        ASSERT_TRUE(QDir().mkpath(at(folder)));
        // The file really exists and is a good picture, so the refusal can come only from its
        // path.
        const QString picture = at(folder + QStringLiteral("/背景.png"));
        ASSERT_TRUE(image.save(picture));
        services->fileNames = {picture};
        leftKey(f, "BackPicture")->trigger();
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_TRUE(services->messages[0].text.startsWith(message))
            << qPrintable(services->messages[0].text);
        // Neither path may be stored, not even in part: a cut path would point to some other file
        // at the next start.
        EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NAME22")),
                  QStringLiteral("<missing>"));
        // 401 by 300 is the unchanged built-in picture, 8 by 6 the chosen one, which is in use
        // although it could not be saved.
        EXPECT_EQ(f->Image1->pixmap().size(), shown);
        delete f;
    }
    // Nothing stored: the next start shows the built-in picture.
    EXPECT_EQ(forms::mainForm()->Image1->pixmap().size(), QSize(401, 300));
}

TEST_F(MainWindow, TheDesktopShortcutIsMadeOnceAndStartsTheClient) {
    // Points the desktop folder into the test's own folder, so the shortcut does not land on the
    // desktop of whoever runs the test.
    qputenv("HOME", QFile::encodeName(at(QStringLiteral("home"))));
    MainForm* f = forms::mainForm();
    f->menuAction(QStringLiteral("mdesk"))->trigger();
    f->menuAction(QStringLiteral("mdesk"))->trigger();
    qunsetenv("HOME");
    const QStringList entries = QDir(at(QStringLiteral("home/Desktop"))).entryList(QDir::Files);
    // The second press replaces the same file; it does not add a numbered copy beside it.
    EXPECT_EQ(entries, QStringList{QStringLiteral("Tovaro.desktop")});
    const QString entry =
        QString::fromUtf8(readBytes(at(QStringLiteral("home/Desktop/Tovaro.desktop"))));
    // The shortcut names the program inside this program folder, in quotes so that a path with
    // spaces stays one word.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"") + root() + QStringLiteral("/Tovaro\"\n")))
        << qPrintable(entry);
    // Both presses report success, so making it again is not treated as an error.
    ASSERT_EQ(services->messages.size(), 2u);
    EXPECT_EQ(services->messages[1].text, QStringLiteral("Tovaroを\nデスクトップに作成しました"));
}

// Looks for captions that are cut off or covered, with the optional bars and views switched on,
// since a hidden one could not reveal a fault in the layout.
TEST_F(MainWindow, EveryCaptionShowsWhole) {
    MainForm* f = forms::mainForm();
    f->show();
    // Both count bars, and the caption the receive starters put in place.
    f->Picture2->show();
    f->Picture4->show();
    f->Picture5->show();
    // Both captions are taken before the loop changes the label, so the first pass checks the text
    // the window started with and the second the one shown while receiving.
    for (const QString& caption : {f->Label2->text(), QStringLiteral("メールを受信します。")}) {
        f->Label2->setText(caption);
        EXPECT_EQ(testing_support::clippedCaptions(f), QStringList()) << qPrintable(caption);
    }
    // Count boxes are checked apart from captions, as they have to hold numbers and not a fixed
    // text.
    EXPECT_EQ(testing_support::narrowCountBoxes(f), QStringList());
    // No count bar lies over a caption of the left panel ("累" had its top cut). The
    // browser's bar lies under the still picture's, both showing the same counts.
    f->Picture2->hide();
    // One count bar is put away first, because the two lie on top of each other by design and
    // would be reported as covering.
    EXPECT_EQ(testing_support::coveredCaptions(f), QStringList());
    // The standby view lies beside the left panel and its captions, not over them.
    EXPECT_FALSE(f->Picture5->geometry().intersects(f->Picture3->geometry()));
}

TEST_F(MainWindow, StartUpMakesNoHiddenWindowAndWhatTheyReadIsInForceAllTheSame) {
    // Each value differs from the default of a first start, so a pass means that it was read and
    // not merely left alone.
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNUMBER16=5\r\nNUMBER23=9000\r\nNUMBER32=1\r\nNUMBER33=1\r\n"
               "NAME12=vip@example.jp\r\n");
    forms::mainForm();
    // These questions must come before any call of setForm() or its like, because such a call
    // makes the window and the answer would then be yes.
    EXPECT_FALSE(forms::setFormExists());
    EXPECT_FALSE(forms::memoryFormExists());
    EXPECT_FALSE(forms::writeFormExists());
    // The options those windows would have read are followed from the start.
    EXPECT_EQ(client::state().checkInterval(), 5);
    EXPECT_EQ(client::state().vipAddress(), QStringLiteral("vip@example.jp"));
    EXPECT_TRUE(client::state().cleanBeforeReceiving());
    // The cleaner is started once, from the stored switch, without the memory window that shows
    // it.
    ASSERT_EQ(services->starts.size(), 1u);
    EXPECT_TRUE(services->starts[0].program.endsWith(QStringLiteral("DATA/Fdata/Sivrak")));

    // Made at their first use, hidden, they show what the start read; the compose
    // window's fortune switch is off.
    EXPECT_FALSE(forms::writeForm()->isVisible());
    EXPECT_FALSE(forms::writeForm()->Check1->isChecked());
    EXPECT_FALSE(forms::memoryForm()->isVisible());
    // Check1 shows the switch that started the cleaner, and Check2 the one for cleaning before a
    // receive, so the late window agrees with what is already in force.
    EXPECT_TRUE(forms::memoryForm()->Check1->isChecked());
    EXPECT_TRUE(forms::memoryForm()->Check2->isChecked());
    EXPECT_FALSE(forms::setForm()->isVisible());
    // The windows made late show the same 5 and the same address as the shared state above, so
    // opening them does not put defaults in their place.
    EXPECT_EQ(forms::setForm()->Text6->text(), QStringLiteral("5"));
    EXPECT_EQ(forms::setForm()->Text3->text(), QStringLiteral("vip@example.jp"));
}

}  // namespace
