// A large text file opened in a body window, on a real X display: how long from the open
// command until the window answers again, and what one typed character then costs.
// bench/big-body runs it under Xvfb with the desktop's accessibility bus, as a screen
// reader's user has it; run alone, it takes the display and bus it finds.
//
//   big_body [compose|reply|list] [megabytes]      (defaults: compose 50)
//
// "Answers again" is the first moment after which the event loop keeps turning (no gap
// over 100 ms between 10 ms ticks) and the process rests (under 10 % of a core) for a
// whole second; the clock stops at 180 s.

#include <sys/resource.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <type_traits>

#include "BackForm.h"
#include "EditorTextFile.h"
#include "TyakuForm.h"
#include "WriteForm.h"
#include "app/AppSetup.h"
#include "services.h"
#include "support/BuiltModules.h"
#include "support/ProgramFolderTest.h"
#include "support/ScriptedServices.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A CP932 text file of about `megabytes` MB: Japanese and ASCII lines, CR LF breaks.
void writeText(const QString& path, int megabytes) {
    const QByteArray line =
        QByteArray("\x96\x7B\x95\xB6\x82\xCC\x88\xEA\x8D\x73\x82\xC5\x82\xB7\x81\x42") +
        " The quick brown fox jumps over the lazy dog 0123456789.\r\n";
    QByteArray chunk;
    while (chunk.size() < 1024 * 1024) chunk += line;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("file");
    for (int i = 0; i < megabytes; ++i) f.write(chunk);
}

struct Settled {
    double seconds;     // from the start until the rest began
    double longestGap;  // the longest the event loop stood still, in seconds
    double cpu;         // CPU seconds the process used until the rest began
};

// Turns the event loop until it keeps answering and the process rests for a second.
Settled settle(const QElapsedTimer& clock, double cpuAtStart) {
    constexpr qint64 kRestMs = 1000;
    qint64 lastTick = clock.elapsed();
    qint64 longestGap = 0;
    qint64 restStart = lastTick;
    double cpuAtRest = cpuSeconds();
    QTimer ticker;
    ticker.setInterval(10);
    ticker.start();
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - lastTick;
        longestGap = std::max(longestGap, gap);
        lastTick = now;
        if (gap > 100) {
            restStart = now;
            cpuAtRest = cpuSeconds();
            return;
        }
        if (now - restStart < kRestMs) return;
        const double share = (cpuSeconds() - cpuAtRest) / (double(now - restStart) / 1000.0);
        if (share < 0.10 || now > 180000) {
            loop.quit();
            return;
        }
        restStart = now;
        cpuAtRest = cpuSeconds();
    });
    loop.exec();
    return {double(restStart) / 1000.0, double(longestGap) / 1000.0, cpuAtRest - cpuAtStart};
}

// The body's class, whichever it is.
using Body = std::remove_pointer_t<decltype(WriteForm::rtfEd)>;

struct Window {
    QWidget* form;
    Body* body;
};

Window openWindow(const QString& kind) {
    if (kind == QStringLiteral("reply")) return {forms::backForm(), forms::backForm()->rtfEd};
    if (kind == QStringLiteral("list")) return {forms::tyakuForm(), forms::tyakuForm()->rtfEd};
    return {forms::writeForm(), forms::writeForm()->rtfEd};
}

}  // namespace

int main(int argc, char** argv) {
    testing_support::useBuiltModules();
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    const QString kind = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("compose");
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 50;

    QTemporaryDir folder;
    testing_support::createProgramLayout(folder.path());
    qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(folder.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
    testing_support::ScopedScriptedServices services;
    const QString path = folder.filePath(QStringLiteral("big.txt"));
    writeText(path, megabytes);

    // The floor: reading and decoding the file, which every way of showing it needs.
    QElapsedTimer clock;
    clock.start();
    const auto text = editing::EditorTextFile::read(path);
    const double readSeconds = double(clock.elapsed()) / 1000.0;
    if (!text.ok()) return 1;

    const Window w = openWindow(kind);
    w.form->show();
    if (!QTest::qWaitForWindowExposed(w.form)) return 1;
    QTest::qWait(500);
    QAction* open = w.form->findChild<QAction*>(QStringLiteral("Open"));
    if (!open) return 1;

    services->fileNames.push_back(path);
    double cpu = cpuSeconds();
    clock.restart();
    open->trigger();
    const double openCall = double(clock.elapsed()) / 1000.0;
    const Settled opened = settle(clock, cpu);
    std::printf("%s, %d MB, accessibility %s\n", qPrintable(kind), megabytes,
                QAccessible::isActive() ? "on" : "off");
    std::printf("the file alone: read and decoded in %.2f s\n", readSeconds);
    std::printf(
        "open: command returned after %.2f s; answering and at rest after %.2f s "
        "(longest stand-still %.2f s, CPU %.2f s)\n",
        openCall, opened.seconds, opened.longestGap, opened.cpu);
    if (w.body->toPlainText().size() < megabytes * 1000000 / 2) {
        std::printf("the body did not take the file\n");
        return 1;
    }

    // One character typed in the middle of the text, where a user edits.
    w.body->setFocus();
    QTextCursor c = w.body->textCursor();
    c.setPosition(int(w.body->document()->characterCount() / 2));
    w.body->setTextCursor(c);
    QTest::qWait(200);
    cpu = cpuSeconds();
    clock.restart();
    QTest::keyClick(w.body, Qt::Key_A);
    const double keyCall = double(clock.elapsed()) / 1000.0;
    const Settled typed = settle(clock, cpu);
    std::printf(
        "type: key handled after %.3f s; at rest after %.2f s (longest stand-still "
        "%.3f s, CPU %.3f s)\n",
        keyCall, typed.seconds, typed.longestGap, typed.cpu);
    return 0;
}
