// The attachment folder as its browser lists it and deletes from it, without windows.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AttachmentFolder.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using namespace Qt::StringLiterals;
using testing_support::writeBytes;

namespace {

class AttachmentFolderTest : public testing_support::ProgramFolderTest {
  protected:
    QString folder() const { return at(u"添付フォルダ"_s); }
    // Joins the parts without normalising them, so a name such as "../outside.txt" reaches the
    // code under test with its parent step intact.
    QString in(const QString& name) const { return folder() + u'/' + name; }
};

TEST_F(AttachmentFolderTest, OnlyPlainVisibleFilesAreListedWhateverTheirNames) {
    stores::AttachmentFolder attachments;
    EXPECT_EQ(attachments.path(), folder());
    EXPECT_TRUE(attachments.files().isEmpty());

    for (const QString& name : {u"b.txt"_s, u"A.GIF"_s, u"写真 (1).jpg"_s, u"noextension"_s,
                                u"evil.sh"_s, u".hidden"_s, u"..dots"_s})
        writeBytes(in(name), "x");
    ASSERT_TRUE(QDir(folder()).mkdir(u"sub"_s));
    // A directory with a file-like name, so a listing that judged by extension would wrongly
    // include it.
    ASSERT_TRUE(QDir(folder()).mkdir(u"folder.txt"_s));
    writeBytes(at(u"outside.txt"_s), "secret");
    ASSERT_TRUE(QFile::link(at(u"outside.txt"_s), in(u"link.txt"_s)));
    // The target is never created, so this link leads nowhere; the link before it leads to a real
    // file. Neither may be listed.
    ASSERT_TRUE(QFile::link(in(u"gone"_s), in(u"dangling"_s)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(in(u"pipe"_s)).constData(), 0600), 0);

    // Comparing whole lists checks the order as well as the members: of the seven files written,
    // the two whose names begin with a dot are missing.
    EXPECT_EQ(attachments.files(), (QStringList{u"A.GIF"_s, u"b.txt"_s, u"evil.sh"_s,
                                                u"noextension"_s, u"写真 (1).jpg"_s}));
    EXPECT_EQ(attachments.fullPath(u"b.txt"_s), in(u"b.txt"_s));
}

TEST_F(AttachmentFolderTest, AMissingFolderListsNothing) {
    // The folder is removed before the object is built, so both construction and listing have to
    // cope with its absence.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    EXPECT_TRUE(stores::AttachmentFolder().files().isEmpty());
}

TEST_F(AttachmentFolderTest, DeletingTakesOneListedFileAndNothingElse) {
    stores::AttachmentFolder attachments;
    writeBytes(in(u"a.txt"_s), "a");
    writeBytes(in(u"b.txt"_s), "b");
    writeBytes(at(u"outside.txt"_s), "keep");
    ASSERT_TRUE(QDir(folder()).mkdir(u"sub"_s));
    writeBytes(in(u"sub/inner.txt"_s), "keep");
    ASSERT_TRUE(QFile::link(at(u"outside.txt"_s), in(u"link.txt"_s)));

    EXPECT_TRUE(attachments.remove(in(u"a.txt"_s)));
    EXPECT_EQ(attachments.files(), QStringList{u"b.txt"_s});

    // Each path must be refused by returning false. Three of them, the parent step, the direct
    // path and the link, lead to the same outside.txt, so its survival below covers all three.
    const QString refused[] = {
        in(u"a.txt"_s),           // already gone
        in(u"sub"_s),             // a folder
        in(u"sub/inner.txt"_s),   // not directly in the folder
        in(u"../outside.txt"_s),  // outside by a parent step
        at(u"outside.txt"_s),     // outside
        in(u"link.txt"_s),        // a link
        QString(),
    };
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(attachments.remove(path));
    }
    EXPECT_TRUE(QFileInfo::exists(at(u"outside.txt"_s)));
    EXPECT_TRUE(QFileInfo::exists(in(u"sub/inner.txt"_s)));
    // exists() follows a link to its target, so isSymLink() is what shows that the link itself was
    // left in place.
    EXPECT_TRUE(QFileInfo(in(u"link.txt"_s)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(in(u"b.txt"_s)));
}

}  // namespace
