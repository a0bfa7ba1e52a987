/*
 * Builds a folder tree for each test from a list of relative paths, one per line, and passes its
 * place to the program through the environment. The path helpers read the temporary folder that
 * SetUp creates, so they work only between SetUp and TearDown.
 */
#include "support/ProgramFolderTest.h"

using namespace Qt::StringLiterals;

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testing_support {

void createProgramLayout(const QString& root) {
    QFile layout(QString::fromUtf8(TOVARO_LAYOUT_FILE));
    if (!layout.open(QIODevice::ReadOnly)) throw std::runtime_error("layout file missing");
    for (const QByteArray& line : layout.readAll().split('\n')) {
        const QString folder = QString::fromUtf8(line).trimmed();
        // Blank lines, such as the one after a final newline, are skipped; mkpath creates missing
        // parents and accepts a folder that exists already.
        if (!folder.isEmpty() && !QDir(root).mkpath(folder))
            throw std::runtime_error("cannot create the program folder's layout");
    }
}

void ProgramFolderTest::SetUp() {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    createProgramLayout(dir_->path());
    qputenv("TOVARO_PROGRAM_DIR", QFile::encodeName(dir_->path()));
}

void ProgramFolderTest::TearDown() {
    qunsetenv("TOVARO_PROGRAM_DIR");
    dir_.reset();
}

QString ProgramFolderTest::root() const { return dir_->path(); }
QString ProgramFolderTest::at(const QString& relative) const { return root() + u'/' + relative; }
QString ProgramFolderTest::data(const QString& relative) const {
    return root() + u"/★MailData/"_s + relative;
}

}  // namespace testing_support
