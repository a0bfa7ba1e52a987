// The main window's start-up and shutdown, driven through its real widgets.

#include "MainForm.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include "BrowserView.h"
#include "KidouForm.h"
#include "MemoryForm.h"
#include "SetForm.h"
#include "profile/ProfileFile.h"
#include "secrets/Secrets.h"
#include "support/Bytes.h"
#include "client/main/ClientTest.h"

namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

class MainWindow : public testing_support::ClientTest {
protected:
    QString iniValue(const QString& file, const QString& key, const QString& section = QStringLiteral("EXEINI")) {
        return profile::ProfileFile(data(file)).readValue(section, key).value_or(QStringLiteral("<missing>"));
    }
};

TEST_F(MainWindow, FirstStartInAnEmptyProgramFolder) {
    MainForm* f = forms::mainForm();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Tovaro　Ver 1.30"));
    EXPECT_EQ(f->outerWidthTwips(), 7875);
    EXPECT_EQ(f->outerHeightTwips(), 6120);
    for (const char* store : {"kvldata2.data", "kvldata5.data", "kvldata80.data"}) {
        EXPECT_TRUE(QFile::exists(data(QString::fromLatin1(store)))) << store;
        EXPECT_EQ(QFile(data(QString::fromLatin1(store))).size(), 0) << store;
    }
    EXPECT_EQ(f->Text3->text(), QStringLiteral("0"));
    EXPECT_EQ(f->Text4->text(), QStringLiteral("0"));
    EXPECT_EQ(f->Text15->text(), QStringLiteral("0"));
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NUMBER13")), QStringLiteral("0"));
    // The still picture, no password, memory switches off, nothing started.
    EXPECT_FALSE(f->Image1->isHidden());
    EXPECT_TRUE(f->Picture5->isHidden());
    EXPECT_FALSE(forms::kidouFormExists());
    EXPECT_FALSE(forms::memoryForm()->Check1->isChecked());
    EXPECT_TRUE(services->starts.empty());
    EXPECT_TRUE(f->Picture2->isHidden());
    EXPECT_TRUE(f->Picture4->isHidden());

    EXPECT_THROW(f->unloadForm(), testing_support::ProgramEnded);
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NAME8")), QStringLiteral("GetPPSErr"));
    for (const char* key : {"NUMBER7", "NUMBER30", "NUMBER31"})
        EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QString::fromLatin1(key)), QStringLiteral("0")) << key;
}

TEST_F(MainWindow, StartUpReadsTheStoredSettingsIntoItsWindows) {
    writeBytes(data(QStringLiteral("ini.ini")),
               "[EXEINI]\r\nNUMBER7=1\r\nNUMBER13=1\r\nNUMBER28=42\r\nNUMBER30=1\r\nNUMBER31=0\r\nNUMBER32=1\r\n"
               "NAME8=kept\r\nNAME9=\x8E\x52\x93\x63\r\nNAME12=vip@example.jp\r\n");
    writeBytes(at(QStringLiteral("korvel.ini")),
               "SMTP=smtp.example.jp\r\nPOP3=pop.example.jp:1110\r\nMAIL=me@example.jp\r\nAPOP=99999\r\n");
    MainForm* f = forms::mainForm();
    EXPECT_TRUE(f->Check1->isChecked());
    EXPECT_TRUE(f->Check2->isChecked());
    EXPECT_EQ(f->Text5->text(), QStringLiteral("1"));
    EXPECT_EQ(f->Text14->text(), QStringLiteral("42"));
    EXPECT_TRUE(f->Check5->isChecked());
    EXPECT_FALSE(f->Check6->isChecked());
    EXPECT_EQ(f->Text1->text(), QStringLiteral("kept"));
    EXPECT_EQ(f->Text7->text(), QStringLiteral("山田"));
    EXPECT_EQ(f->Text8->text(), QStringLiteral("me@example.jp"));
    // The memory cleaner starts with the client when asked to.
    ASSERT_EQ(services->starts.size(), 1u);
    EXPECT_TRUE(services->starts[0].program.endsWith(QStringLiteral("DATA/Fdata/Sivrak")));

    SetForm* set = forms::setForm();
    EXPECT_FALSE(set->isVisible());
    EXPECT_EQ(set->SmtpText->text(), QStringLiteral("smtp.example.jp"));
    EXPECT_EQ(set->Pop3Text->text(), QStringLiteral("pop.example.jp:1110"));
    EXPECT_EQ(set->MailText->text(), QStringLiteral("me@example.jp"));
    // A number too large for 16 bits still means APOP.
    EXPECT_TRUE(set->ApopCheck->isChecked());
    EXPECT_EQ(set->Text3->text(), QStringLiteral("vip@example.jp"));
}

TEST_F(MainWindow, TheStandbyViewOpensTheChosenPage) {
    writeBytes(data(QStringLiteral("FStay.ini")), "[EXEINI]\r\nNUMBER=1\r\n");
    writeBytes(data(QStringLiteral("Stay.ini")), "[EXEINI]\r\nNAME=3\r\n");
    MainForm* f = forms::mainForm();
    EXPECT_TRUE(f->Image1->isHidden());
    EXPECT_FALSE(f->Picture5->isHidden());
    EXPECT_EQ(f->WebBrowser1->address(), QUrl::fromLocalFile(at(QStringLiteral("Flash/3.html"))));
}

TEST_F(MainWindow, AMissingBackgroundPictureKeepsTheBuiltInOneAndTheDesignSize) {
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNAME22=/nonexistent/picture.png\r\n");
    writeBytes(at(QStringLiteral("not-a-picture.png")), "text");
    MainForm* f = forms::mainForm();
    EXPECT_EQ(f->outerWidthTwips(), 7875);
    EXPECT_EQ(f->outerHeightTwips(), 6120);
}

TEST_F(MainWindow, AStartUpPasswordKeepsTheWindowHiddenUntilItIsGiven) {
    const platform::Result<QString> hashed = secrets::hashStartupPassword(QStringLiteral("Himitsu 1"));
    ASSERT_TRUE(hashed.ok());
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNAME10=" + hashed.value().toLatin1() + "\r\nNUMBER30=1\r\n");
    MainForm* f = forms::mainForm();
    // Start-up finished behind the prompt.
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f->Check5->isChecked());
    EXPECT_TRUE(f->Timer2->isActive());
    KidouForm* prompt = forms::kidouForm();
    EXPECT_TRUE(prompt->isVisible());

    for (const QString& wrong : {QStringLiteral("himitsu 1"), QStringLiteral("Himitsu1"), QString()}) {
        prompt->Text1->setText(wrong);
        prompt->Command1->click();
        EXPECT_FALSE(f->isVisible()) << qPrintable(wrong);
        EXPECT_EQ(prompt->Text1->text(), QString());
    }
    ASSERT_EQ(services->messages.size(), 3u);
    EXPECT_EQ(services->messages[0].text, QStringLiteral("パスワードが違います。"));

    prompt->Text1->setText(QStringLiteral("Himitsu 1"));
    prompt->Command1->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(prompt->isVisible());
}

TEST_F(MainWindow, CancellingThePromptEndsTheProgram) {
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNAME10=plain-from-before\r\n");
    MainForm* f = forms::mainForm();
    EXPECT_FALSE(f->isVisible());
    EXPECT_THROW(forms::kidouForm()->Command2->click(), testing_support::ProgramEnded);
    EXPECT_FALSE(f->isVisible());
}

TEST_F(MainWindow, MenusCarryEveryEntry) {
    MainForm* f = forms::mainForm();
    QStringList captions;
    for (QAction* a : f->menuBar()->actions()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("設定(&T)"),
                                     QStringLiteral("HELP(&H)"), QStringLiteral("メモリ(&M)")}));
    // The file menu with its separators in place.
    QStringList file;
    for (QAction* a : f->menuBar()->actions().at(0)->menu()->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(file, (QStringList{QStringLiteral("デスクトップにショートカット"), QStringLiteral("-"),
                                 QStringLiteral("新規作成"), QStringLiteral("-"), QStringLiteral("受信"),
                                 QStringLiteral("-"), QStringLiteral("着信履歴"), QStringLiteral("金庫"),
                                 QStringLiteral("-"), QStringLiteral("送信履歴"), QStringLiteral("-"),
                                 QStringLiteral("添付フォルダ操作"), QStringLiteral("アドレス帳"),
                                 QStringLiteral("-"), QStringLiteral("終了")}));
    // What works now opens its window; what comes later does not pretend.
    f->menuAction(QStringLiteral("mset"))->trigger();
    EXPECT_TRUE(forms::setForm()->isVisible());
    EXPECT_FALSE(f->menuAction(QStringLiteral("mjyushin"))->isEnabled());
    EXPECT_THROW(f->menuAction(QStringLiteral("mend"))->trigger(), testing_support::ProgramEnded);
}

// The client's own program, started twice on one program folder.
TEST_F(MainWindow, ASecondClientEndsAtOnceAndChangesNoSetting) {
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNUMBER28=7\r\nNUMBER7=1\r\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOVARO_PROGRAM_DIR"), root());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), at(QStringLiteral("config")));
    env.insert(QStringLiteral("TOVARO_SECRET_STORE"), QStringLiteral("file"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TOVARO_CLIENT_BINARY), {});
    ASSERT_TRUE(first.waitForStarted());
    // Wait until the first client holds its lock.
    const QByteArray lockPath = QFile::encodeName(data(QStringLiteral("Tovaro.lock")));
    bool held = false;
    for (int i = 0; i < 200 && !held; ++i) {
        QThread::msleep(50);
        const int fd = ::open(lockPath.constData(), O_RDWR);
        if (fd >= 0) {
            held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
        }
    }
    ASSERT_TRUE(held);
    const QByteArray ini = readBytes(data(QStringLiteral("ini.ini")));
    const QString petCopy = data(QStringLiteral("DATA/Ddata/DATA/ini.ini"));
    ASSERT_TRUE(QFile::remove(petCopy));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(TOVARO_CLIENT_BINARY), {});
    EXPECT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(readBytes(data(QStringLiteral("ini.ini"))), ini);
    EXPECT_EQ(readBytes(petCopy), ini);
    first.kill();
    first.waitForFinished();
}

TEST_F(MainWindow, ADataFolderThatCannotBeMadeEndsTheProgramWithAMessage) {
    writeBytes(at(QStringLiteral("a-file")), "not a folder");
    qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(at(QStringLiteral("a-file"))));
    EXPECT_THROW(forms::mainForm(), testing_support::ProgramEnded);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.startsWith(QStringLiteral("データフォルダ"))) << qPrintable(services->messages[0].text);
}

QAction* leftKey(MainForm* f, const char* key) {
    for (QAction* a : f->Toolbar1->actions())
        if (a->objectName() == QLatin1String(key)) return a;
    return nullptr;
}

TEST_F(MainWindow, TheScreenSwitchKeyTogglesTheStandbyViewAndStoresIt) {
    writeBytes(data(QStringLiteral("FStay.ini")), "[EXEINI]\r\nNUMBER=1\r\n");
    writeBytes(data(QStringLiteral("Stay.ini")), "[EXEINI]\r\nNAME=GetPPSErr\r\n");
    MainForm* f = forms::mainForm();
    EXPECT_TRUE(f->WebBrowser1->address().isEmpty());  // no page chosen: none opened
    leftKey(f, "MojiColor")->trigger();
    EXPECT_FALSE(f->Image1->isHidden());
    EXPECT_TRUE(f->Picture5->isHidden());
    EXPECT_EQ(f->Text19->text(), QStringLiteral("0"));
    EXPECT_EQ(iniValue(QStringLiteral("FStay.ini"), QStringLiteral("NUMBER")), QStringLiteral("0"));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.startsWith(QStringLiteral("待ち受け画面に「通常」の素材が選択されました。\n")));

    writeBytes(data(QStringLiteral("Stay.ini")), "[EXEINI]\r\nNAME=2\r\n");  // read only when the chooser is created
    leftKey(f, "MojiColor")->trigger();
    EXPECT_TRUE(f->Image1->isHidden());
    EXPECT_FALSE(f->Picture5->isHidden());
    EXPECT_EQ(iniValue(QStringLiteral("FStay.ini"), QStringLiteral("NUMBER")), QStringLiteral("1"));
    EXPECT_TRUE(f->WebBrowser1->address().isEmpty());
    EXPECT_TRUE(services->messages[1].text.startsWith(QStringLiteral("待ち受け画面に「フラッシュ」素材が選択されました。")));
}

TEST_F(MainWindow, TheBackgroundKeyStoresAPictureAndIgnoresACancel) {
    MainForm* f = forms::mainForm();
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(at(QStringLiteral("背景.png"))));
    writeBytes(at(QStringLiteral("notes.txt")), "not a picture");

    services->fileNames = {QString(), at(QStringLiteral("notes.txt")), at(QStringLiteral("背景.png"))};
    leftKey(f, "BackPicture")->trigger();  // cancelled
    leftKey(f, "BackPicture")->trigger();  // not a picture
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NAME22")), QStringLiteral("<missing>"));
    EXPECT_EQ(services->messages.size(), 1u);
    leftKey(f, "BackPicture")->trigger();
    EXPECT_EQ(iniValue(QStringLiteral("ini.ini"), QStringLiteral("NAME22")), at(QStringLiteral("背景.png")));
    EXPECT_EQ(f->Image1->pixmap().size(), QSize(8, 6));
}

}  // namespace
