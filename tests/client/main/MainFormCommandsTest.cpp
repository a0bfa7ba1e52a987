// The main window's accessory starts, memory watch, fish reset and desktop shortcut.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "Accessories.h"
#include "ClientState.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "MemoryStatus.h"
#include "client/main/ClientTest.h"
#include "paths/ProgramFolder.h"
#include "support/Bytes.h"

namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

// Drives the main window's memory watch, accessory starts, fish reset and desktop shortcut through
// the same timer method and menu actions a user sets off. What the client does outside its window
// lands in the shared `services` record: process starts, message boxes, answers and the clock.
// Tests fill its inputs first, trigger, then read starts and messages back, so the order of those
// steps matters. Memory figures come through a source that the fixture replaces and takes away
// again. One test swaps the recorded services for the real ones and starts real processes.
class MainWindowCommands : public testing_support::ClientTest {
  protected:
    void TearDown() override {
        // The source is set for the whole process, not for one window, so it has to go before the
        // next test, which would otherwise see this test's figures.
        memory::setFiguresSource(nullptr);
        ClientTest::TearDown();
    }
    // The memory watch sees these figures from now on.
    void injectFigures(std::optional<memory::MemoryFigures> f) {
        // The lambda holds its own copy of the figures, so each later tick reads the same ones
        // until another call replaces them. An empty optional stands for figures that cannot be
        // read.
        memory::setFiguresSource([f] { return f; });
    }
    // Counts attempts, not successes: a start that the services refuse is recorded too, which the
    // test with failing starts relies on. The full path is compared, so another accessory is not
    // counted.
    int cleanerStarts() {
        int n = 0;
        for (const auto& s : services->starts)
            if (s.program == data(QStringLiteral("DATA/Fdata/Sivrak"))) ++n;
        return n;
    }
};

TEST_F(MainWindowCommands, TheMemoryWatchShowsTheFiguresItIsGiven) {
    MainForm* f = forms::mainForm();
    injectFigures(memory::MemoryFigures{10000, 3653});
    // Calling the tick directly spares the test a wait for the real timer. With 10000 bytes in all
    // and 3653 free, 6347 are in use, which gives the 63.47% expected below.
    f->Timer2_Timer();
    ASSERT_EQ(f->List1->count(), 3);
    // The note after the share stays where the narrow list has room for it.
    EXPECT_THAT(f->List1->item(0)->text(),
                testing::AnyOf(QStringLiteral("メモリ使用率：63.47%  本ソフト以外も含む"),
                               QStringLiteral("メモリ使用率：63.47%")));
    EXPECT_EQ(f->List1->item(2)->text(), QStringLiteral("メモリ空き容量：3653バイト(約0MB)"));
    // The same tick also refreshes the date text from the recorded clock, so the two are checked
    // together.
    EXPECT_EQ(client::state().dateText(), QStringLiteral("2026/01/02  03:04:05"));
    // Figures of today's machines do not fit the narrow list in bytes: megabytes then.
    injectFigures(memory::MemoryFigures{25274486784ull, 12637243392ull});
    f->Timer2_Timer();
    ASSERT_EQ(f->List1->count(), 3);
    // Megabytes are cut off, not rounded: 25274486784 / 1048576 is about 24103.6 and shows as
    // 24103, and 12637243392 / 1048576 is about 12051.8 and shows as 12051.
    EXPECT_EQ(f->List1->item(1)->text(), QStringLiteral("メモリ容量：約24103MB"));
    EXPECT_EQ(f->List1->item(2)->text(), QStringLiteral("メモリ空き容量：約12051MB"));
    f->show();
    f->List1->show();
    // The rows have their real rectangles and the viewport its real width only once the shown list
    // has been laid out, so the events run before anything is measured.
    QCoreApplication::processEvents();
    const QFontMetrics metrics(f->List1->font());
    for (int row = 0; row < 3; ++row) {
        const QRect shown = f->List1->visualItemRect(f->List1->item(row));
        // The width check finds text that is cut off at the side; the rectangle check after it
        // finds a row pushed partly out of view.
        EXPECT_LE(metrics.horizontalAdvance(f->List1->item(row)->text()),
                  f->List1->viewport()->width())
            << row;
        EXPECT_TRUE(f->List1->viewport()->rect().contains(shown))
            << "row " << row << " whole, under no scroll bar";
    }
    f->List1->hide();
    f->hide();
    // Figures that cannot be read leave the list empty; the date goes on.
    services->clockNow = services->clockNow.addSecs(1);
    // The clock was moved on by one second first, so the new date text proves that this tick ran
    // to its end although it had no figures to show.
    injectFigures(std::nullopt);
    f->Timer2_Timer();
    EXPECT_EQ(f->List1->count(), 0);
    EXPECT_EQ(client::state().dateText(), QStringLiteral("2026/01/02  03:04:06"));
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(MainWindowCommands, TheWatchStartsTheCleanerBelowOneMegabyteWhenAsked) {
    // 8 GiB, written as a 64-bit value because the shift would overflow a 32-bit one.
    constexpr quint64 total = 8ull << 30;
    // Free bytes, the switch "clean when memory is low", cleaner starts after two ticks.
    const std::tuple<std::optional<quint64>, bool, int> cases[] = {
        {1048575, true, 2},      {0, true, 2}, {1048576, true, 0}, {1048575, false, 0},
        {std::nullopt, true, 0},
    };
    for (const auto& [free, asked, starts] : cases) {
        // The 999 only labels the case without figures in a failure report; it is never injected.
        SCOPED_TRACE(testing::Message() << free.value_or(999) << ' ' << asked);
        MainForm* f = forms::mainForm();
        forms::memoryForm()->Check3->setChecked(asked);
        // Making the window may itself record starts, so the list is emptied just before the ticks
        // that are counted.
        services->starts.clear();
        if (free)
            injectFigures(memory::MemoryFigures{total, *free});
        else
            injectFigures(std::nullopt);
        f->Timer2_Timer();
        f->Timer2_Timer();
        EXPECT_EQ(cleanerStarts(), starts);
        for (const auto& s : services->starts) EXPECT_TRUE(s.arguments.isEmpty());
        // Both windows go after each case, so the next one gets a new main window and sets the
        // switch on a new memory window.
        delete forms::memoryForm();
        delete f;
    }
}

TEST_F(MainWindowCommands, AMissingCleanerIsToldOnceARunFromTheWatchAndEveryTimeFromTheMenu) {
    MainForm* f = forms::mainForm();
    // Each start from here on is recorded and then reported as failed, as if the program's file
    // were absent.
    services->processStartsSucceed = false;
    forms::memoryForm()->Check3->setChecked(true);
    injectFigures(memory::MemoryFigures{8ull << 30, 1000});
    for (int tick = 0; tick < 5; ++tick) f->Timer2_Timer();
    // Five low ticks make five attempts but one message: the watch goes on trying and stays quiet
    // after the first failure, or a box would pop up at each tick.
    EXPECT_EQ(cleanerStarts(), 5);
    ASSERT_EQ(services->messages.size(), 1u);
    const QString told = services->messages[0].text;
    EXPECT_TRUE(
        told.startsWith(QStringLiteral("「Sivrak」を起動できませんでした。\n"
                                       "プログラムのファイルが見つかりません。")))
        << qPrintable(told);

    // Each start from a menu says it again.
    for (const char* entry : {"mdovrin", "mdovrin", "mnuair", "mdizizod"})
        f->menuAction(QString::fromLatin1(entry))->trigger();
    ASSERT_EQ(services->messages.size(), 5u);
    EXPECT_TRUE(services->messages[1].text.startsWith(
        QStringLiteral("「Dovrin」を起動できませんでした。")));
    EXPECT_TRUE(services->messages[2].text.startsWith(
        QStringLiteral("「Dovrin」を起動できませんでした。")));
    EXPECT_TRUE(services->messages[3].text.startsWith(
        QStringLiteral("「Glidor」を起動できませんでした。")));
    EXPECT_TRUE(services->messages[4].text.startsWith(
        QStringLiteral("「dizizod」を起動できませんでした。")));
    EXPECT_TRUE(f->isVisible());
}

// The real process start, with stand-ins that write down how they were started.
TEST_F(MainWindowCommands, AccessoriesStartInTheirFoldersWithNoArguments) {
    // Writes the argument count and the physical working folder, one per line. The text goes into
    // a .part file that is then renamed, so a ran.txt that exists is already complete and the test
    // cannot read half of it.
    const QByteArray standIn =
        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$(pwd -P)\" > ran.txt.part && mv ran.txt.part "
        "ran.txt\n";
    const std::pair<accessories::Program, const char*> programs[] = {
        {accessories::Program::Dovrin, "DATA/Adata/Dovrin"},
        {accessories::Program::Glidor, "DATA/Bdata/Glidor"},
        {accessories::Program::Dizizod, "DATA/Ddata/dizizod"},
        {accessories::Program::Columbra, "DATA/Edata/Columbra"},
        {accessories::Program::Sivrak, "DATA/Fdata/Sivrak"},
    };
    for (const auto& [program, path] : programs) {
        // Writing the file does not make it executable, so the owner's execute bit is set
        // separately; without it the real start would fail.
        writeBytes(data(QString::fromLatin1(path)), standIn);
        QFile::setPermissions(data(QString::fromLatin1(path)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The real services from here on: a start is a real process.
    platform::setServices(nullptr);
    // All five are started before any result is awaited. A successful start says only that the
    // process began, so the results are collected in a second loop.
    for (const auto& [program, path] : programs) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(accessories::start(program).ok());
    }
    for (const auto& [program, path] : programs) {
        SCOPED_TRACE(path);
        const QString folder = QFileInfo(data(QString::fromLatin1(path))).path();
        const QString ran = folder + QStringLiteral("/ran.txt");
        (void)QTest::qWaitFor([&] { return QFile::exists(ran); }, 30000);
        // The 0 is the number of arguments. The folder is compared in canonical form because `pwd
        // -P` resolves symbolic links, and a temporary folder may lie behind one.
        EXPECT_EQ(readBytes(ran), "0\n" + QFile::encodeName(QDir(folder).canonicalPath()) + '\n');
    }

    // A program that is missing, or is no program, fails with a reason.
    QFile::remove(data(QStringLiteral("DATA/Adata/Dovrin")));
    // The new content has no interpreter line and the permissions set next leave out the execute
    // bit, so the file exists but cannot be run. That is a different failure from the removed one.
    writeBytes(data(QStringLiteral("DATA/Bdata/Glidor")), "not a program");
    QFile::setPermissions(data(QStringLiteral("DATA/Bdata/Glidor")),
                          QFile::ReadOwner | QFile::WriteOwner);
    const platform::Status missing = accessories::start(accessories::Program::Dovrin);
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.message().contains(QStringLiteral("見つかりません")))
        << qPrintable(missing.message());
    const platform::Status notAProgram = accessories::start(accessories::Program::Glidor);
    EXPECT_FALSE(notAProgram.ok());
    EXPECT_TRUE(
        notAProgram.message().startsWith(QStringLiteral("「Glidor」を起動できませんでした。")));
}

TEST_F(MainWindowCommands, TheFishResetAnsweredNoChangesNoByte) {
    const QByteArray before = "[EXEINI]\r\nNUMBER28=120\r\nNUMBER7=1\r\n";
    writeBytes(data(QStringLiteral("ini.ini")), before);
    MainForm* f = forms::mainForm();
    // The fish's copy is made at start, before the start-up's own writes.
    const QByteArray ini = readBytes(data(QStringLiteral("ini.ini")));
    const QByteArray copy = readBytes(data(QStringLiteral("DATA/Ddata/DATA/ini.ini")));
    EXPECT_EQ(copy, before);
    // Queues the reply to the next question box: false is No, true is Yes.
    services->answers = {false};
    f->menuAction(QStringLiteral("mdizizodresset"))->trigger();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text,
              QStringLiteral("アロワナを幼魚に戻します。処理を続けますか? "
                             "処理は次回起動より反映されます。"));
    EXPECT_EQ(services->messages[0].title, QStringLiteral("確認"));
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Question);
    // Both files are compared byte for byte, so even a rewrite that changed only the order or the
    // line ends would show.
    EXPECT_EQ(readBytes(data(QStringLiteral("ini.ini"))), ini);
    EXPECT_EQ(readBytes(data(QStringLiteral("DATA/Ddata/DATA/ini.ini"))), copy);
}

TEST_F(MainWindowCommands, TheFishResetWritesBothFilesWhole) {
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNUMBER28=120\r\nNUMBER7=1\r\n");
    MainForm* f = forms::mainForm();
    services->answers = {true};
    f->menuAction(QStringLiteral("mdizizodresset"))->trigger();
    const QByteArray ini = readBytes(data(QStringLiteral("ini.ini")));
    // Only the beginning is compared, since values written at start-up may follow. The count goes
    // from 120 to 0 while its neighbour NUMBER7 keeps its value and its place.
    EXPECT_TRUE(ini.startsWith("[EXEINI]\r\nNUMBER28=0\r\nNUMBER7=1\r\n")) << ini.constData();
    EXPECT_EQ(readBytes(data(QStringLiteral("DATA/Ddata/DATA/ini.ini"))), ini);
    // A single entry shows that writing the copy left no temporary file beside it.
    EXPECT_EQ(QDir(data(QStringLiteral("DATA/Ddata/DATA"))).entryList(QDir::Files),
              QStringList{QStringLiteral("ini.ini")});
    EXPECT_EQ(services->messages.size(), 1u);  // the question only
    // The window keeps the count it read at start.
    EXPECT_EQ(client::state().growthCount(), 120);

    // Without the fish's folder the reset says so.
    ASSERT_TRUE(QDir(data(QStringLiteral("DATA/Ddata/DATA"))).removeRecursively());
    // The earlier answer was for the first question, so the second reset needs one of its own. The
    // messages are then two questions and the failure.
    services->answers = {true};
    f->menuAction(QStringLiteral("mdizizodresset"))->trigger();
    ASSERT_EQ(services->messages.size(), 3u);
    EXPECT_TRUE(services->messages[2].text.startsWith(
        QStringLiteral("dizizodの成育をリセットできませんでした。")));
}

TEST_F(MainWindowCommands, TheShortcutMadeTwiceIsOneFileForAFolderWithSpacesAndAStar) {
    const QString folder = at(QStringLiteral("my programs/★ Tovaro 1.30"));
    testing_support::createProgramLayout(folder);
    // Set before the window is made, so that the client takes this folder, with its spaces and
    // star, as its program folder.
    qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(folder));
    qputenv("HOME", QFile::encodeName(at(QStringLiteral("home"))));
    MainForm* f = forms::mainForm();
    f->menuAction(QStringLiteral("mdesk"))->trigger();
    f->menuAction(QStringLiteral("mdesk"))->trigger();
    qunsetenv("HOME");
    const QString desktop = at(QStringLiteral("home/Desktop"));
    EXPECT_EQ(QDir(desktop).entryList(QDir::Files), QStringList{QStringLiteral("Tovaro.desktop")});
    const QString entry = QString::fromUtf8(readBytes(desktop + QStringLiteral("/Tovaro.desktop")));
    // The path must stand in quotes, as a desktop entry splits an unquoted Exec value at spaces.
    // The leading line break makes sure that the key begins a line of its own.
    EXPECT_TRUE(
        entry.contains(QStringLiteral("\nExec=\"") + folder + QStringLiteral("/Tovaro\"\n")))
        << qPrintable(entry);
    // The file carries the execute bit as well, which is checked apart from its content.
    EXPECT_TRUE(QFileInfo(desktop + QStringLiteral("/Tovaro.desktop")).isExecutable());
    ASSERT_EQ(services->messages.size(), 2u);
    for (const auto& m : services->messages)
        EXPECT_EQ(m.text, QStringLiteral("Tovaroを\nデスクトップに作成しました"));
}

TEST_F(MainWindowCommands, CleaningNowShowsTheListWhileItStartsTheCleaner) {
    MainForm* f = forms::mainForm();
    bool shownDuring = false;
    // The flag can turn true only if trigger() itself keeps the event loop running for at least
    // these 500 ms, since nothing else here handles events before the check.
    QTimer::singleShot(500, f, [&] { shownDuring = f->List1->isVisible(); });
    f->menuAction(QStringLiteral("mclean"))->trigger();
    EXPECT_TRUE(shownDuring);
    // The list was hidden before the command and is hidden again once it returns.
    EXPECT_FALSE(f->List1->isVisible());
    EXPECT_EQ(cleanerStarts(), 1);
}

}  // namespace
