/*
 * Checks how a capped whole-file read treats each kind of path, using real files, links, folders
 * and pipes made in a temporary folder. Each test lays out its entries, calls the read or the
 * check that goes before it, and compares the optional bytes or the reported fault. Success is an
 * engaged optional, even for an empty file, and refusal is nullopt. The two calls must agree on
 * every path except one too large, which the read alone can refuse because the check is given no
 * cap.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "files/PlainFile.h"
#include "support/Bytes.h"
#include "support/PipeWatch.h"

using files::checkPlainFile;
using files::Oversize;
using files::PlainFileFault;
using files::readPlainFile;
using testing_support::writeBytes;

namespace {

class PlainFile : public ::testing::Test {
  protected:
    QString at(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // GoogleTest builds a new fixture for each test, so names such as "f" can be reused without
    // one test seeing another's files.
    QTemporaryDir dir;
};

TEST_F(PlainFile, AFileWithinTheCapIsReadWholeUnderEitherRule) {
    writeBytes(at("f"), "12345");
    for (const Oversize rule : {Oversize::Refuse, Oversize::Cut}) {
        // The cap is inclusive: five bytes under a cap of 5 are neither refused nor cut.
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
    // Both rules are tried because Cut must not turn a refusal into an empty or partial result.
    for (const char* name : {"missing", "folder", "pipe"})
        for (const Oversize rule : {Oversize::Refuse, Oversize::Cut})
            EXPECT_EQ(readPlainFile(at(name), 10, rule), std::nullopt) << name;
    EXPECT_EQ(readPlainFile(QString(), 10), std::nullopt);
}

// The one check behind an attachment and the editor's open: each kind of path gives its
// own reason, the same from the check and from the read, and a pipe is never opened.
TEST_F(PlainFile, EachRefusalNamesItsReasonAndNeverWaitsOnAPipe) {
    writeBytes(at("f"), "abc");
    writeBytes(at("big"), "123456");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QFile::link(at("folder"), at("link-to-folder")));
    testing_support::PipeWatch pipe(at("pipe"));
    ASSERT_TRUE(QFile::link(at("pipe"), at("link-to-pipe")));
    struct Case {
        QString path;
        std::optional<PlainFileFault> check;  // nothing: a readable plain file
        std::optional<PlainFileFault> read;   // with a cap of 5 bytes
    };
    // The path below "f" counts as Missing, since a plain file cannot have children. The links
    // show that the verdict is about the target, not the link. The device entries exist and can be
    // opened, yet must still be NotAFile; /dev/zero would never reach an end.
    std::vector<Case> cases = {
        {at("f"), std::nullopt, std::nullopt},
        {at("big"), std::nullopt, PlainFileFault::TooLarge},
        {at("missing"), PlainFileFault::Missing, PlainFileFault::Missing},
        {at("f") + QStringLiteral("/under-a-file"), PlainFileFault::Missing,
         PlainFileFault::Missing},
        {QString(), PlainFileFault::Missing, PlainFileFault::Missing},
        {at("folder"), PlainFileFault::Folder, PlainFileFault::Folder},
        {at("link-to-folder"), PlainFileFault::Folder, PlainFileFault::Folder},
        {at("pipe"), PlainFileFault::NotAFile, PlainFileFault::NotAFile},
        {at("link-to-pipe"), PlainFileFault::NotAFile, PlainFileFault::NotAFile},
        {QStringLiteral("/dev/zero"), PlainFileFault::NotAFile, PlainFileFault::NotAFile},
        {QStringLiteral("/dev/null"), PlainFileFault::NotAFile, PlainFileFault::NotAFile},
    };
    // Root reads whatever the rights say.
    if (::geteuid() != 0) {
        writeBytes(at("locked"), "abc");
        ASSERT_TRUE(QFile::setPermissions(at("locked"), {}));
        cases.push_back({at("locked"), PlainFileFault::Unreadable, PlainFileFault::Unreadable});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(checkPlainFile(c.path), c.check);
        // A successful read makes no promise about this value, so it is compared only where a
        // refusal is expected.
        PlainFileFault fault{};
        const auto bytes = readPlainFile(c.path, 5, Oversize::Refuse, &fault);
        EXPECT_EQ(bytes.has_value(), !c.read.has_value());
        if (c.read) {
            EXPECT_EQ(fault, *c.read);
        }
    }
    // Asked after the loop, so it covers the check and the read, both directly and through the
    // link.
    EXPECT_FALSE(pipe.openedByAReader());
}

}  // namespace
