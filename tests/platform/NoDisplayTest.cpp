// Every staged program that opens windows, started where there is no desktop session:
// one line saying what it needs, and a failure status instead of the toolkit's abort.
// (The memory cleaner needs no window and runs without its dialog; its own tests run it
// so.)

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(NoDisplay, EachProgramSaysWhatItNeedsAndFails) {
    const QString programs[] = {
        QStringLiteral(TOVARO_CLIENT_BINARY), QStringLiteral(GLIDOR_BINARY),
        QStringLiteral(DIZIZOD_BINARY),       QStringLiteral(DOVRIN_BINARY),
        QStringLiteral(COLUMBRA_BINARY),
    };
    QTemporaryDir programDir;
    ASSERT_TRUE(programDir.isValid());
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        // Should the client get as far as its data folder, it finds an empty one.
        env.insert(QStringLiteral("TOVARO_PROGRAM_DIR"), programDir.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "no abort, no signal";
        EXPECT_EQ(p.exitCode(), 1);
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(said.count(u'\n'), 1) << said.toStdString();
        EXPECT_TRUE(said.endsWith(u'\n'));
        for (const QString& part :
             {QStringLiteral("デスクトップのセッション"), QStringLiteral("needs a desktop session"),
              QStringLiteral("xvfb-run -a ") + program})
            EXPECT_TRUE(said.contains(part)) << said.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

}  // namespace
