#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/PlainFile.h"
#include "support/Bytes.h"

using files::Oversize;
using files::readPlainFile;
using testing_support::writeBytes;

namespace {

class PlainFile : public ::testing::Test {
  protected:
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(PlainFile, AFileWithinTheCapIsReadWholeUnderEitherRule) {
    writeBytes(at("f"), "12345");
    for (const Oversize rule : {Oversize::Refuse, Oversize::Cut}) {
        EXPECT_EQ(readPlainFile(at("f"), 5, rule), QByteArray("12345"));
        EXPECT_EQ(readPlainFile(at("f"), 100, rule), QByteArray("12345"));
    }
    writeBytes(at("empty"), {});
    EXPECT_EQ(readPlainFile(at("empty"), 5), QByteArray());
}

TEST_F(PlainFile, AFileBeyondTheCapIsRefusedOrCutAsAsked) {
    writeBytes(at("f"), "123456");
    EXPECT_EQ(readPlainFile(at("f"), 5, Oversize::Refuse), std::nullopt);
    EXPECT_EQ(readPlainFile(at("f"), 5, Oversize::Cut), QByteArray("12345"));
}

TEST_F(PlainFile, OnlyAPlainFileOrALinkToOneIsOpened) {
    writeBytes(at("f"), "abc");
    ASSERT_TRUE(QFile::link(at("f"), at("link")));
    EXPECT_EQ(readPlainFile(at("link"), 10), QByteArray("abc"));

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A pipe would hold the read until some writer came; the test would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe")).constData(), 0600), 0);
    for (const char* name : {"missing", "folder", "pipe"})
        for (const Oversize rule : {Oversize::Refuse, Oversize::Cut})
            EXPECT_EQ(readPlainFile(at(name), 10, rule), std::nullopt) << name;
    EXPECT_EQ(readPlainFile(QString(), 10), std::nullopt);
}

}  // namespace
