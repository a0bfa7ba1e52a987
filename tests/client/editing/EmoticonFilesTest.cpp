// The emoticon palette's files without widgets: what a load and a save leave on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "EmoticonFiles.h"
#include "client/editing/EmoticonFixture.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/ReadOnlyFolder.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;
using editing::EmoticonFiles;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

class EmoticonFilesTest : public testing_support::ProgramFolderTest {
  protected:
    QString folder() const { return at(u"顔文字データ"_s); }
    QString file(int tab) const { return folder() + u'/' + EmoticonFiles::fileName(tab); }
    // Collects the loaded texts as a palette without edits would hand them back. A save takes the
    // texts of all tabs at once, so tests change single entries of this array.
    static std::array<QString, EmoticonFiles::kTabs> textsOf(const EmoticonFiles& f) {
        std::array<QString, EmoticonFiles::kTabs> t;
        for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) t[size_t(tab)] = f.text(tab);
        return t;
    }
};

TEST_F(EmoticonFilesTest, FileNamesFollowTheTabs) {
    // Tab 0 has a name of its own, and from tab 1 on the number in the name equals the tab.
    EXPECT_EQ(EmoticonFiles::fileName(0), u"Kao1.txt"_s);
    EXPECT_EQ(EmoticonFiles::fileName(1), u"Text1.txt"_s);
    EXPECT_EQ(EmoticonFiles::fileName(11), u"Text11.txt"_s);
    EXPECT_EQ(QFileInfo(EmoticonFiles::defaultFolder()), QFileInfo(folder()));
}

TEST_F(EmoticonFilesTest, LoadGivesTextWithPlainLineBreaks) {
    emoticon_testing::writeFixture(folder());
    EmoticonFiles f(folder());
    f.load();
    EXPECT_EQ(f.text(0), u"(^_^)\n(;_;)\n\n\n"_s);
    EXPECT_EQ(f.text(1), u"★☆★"_s);
    // An empty file gives an empty text and still counts as readable, as the loop below checks.
    EXPECT_EQ(f.text(2), QString());
    EXPECT_EQ(f.text(5), u"\n\n"_s);
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) EXPECT_TRUE(f.readable(tab)) << tab;
}

TEST_F(EmoticonFilesTest, LoadAndSaveWithoutEditsLeavesEveryFileByteIdentical) {
    emoticon_testing::writeFixture(folder());
    EmoticonFiles f(folder());
    f.load();
    // The texts hold LF where the files hold CR LF, so a careless rewrite could change bytes. The
    // next lines compare each file with the fixture.
    ASSERT_TRUE(f.save(textsOf(f)).ok());
    const auto expected = emoticon_testing::fixtureBytes();
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab)
        EXPECT_EQ(readBytes(file(tab)), expected[size_t(tab)]) << tab;
}

TEST_F(EmoticonFilesTest, AnEditedTextSavesOnlyItsOwnFile) {
    emoticon_testing::writeFixture(folder());
    EmoticonFiles f(folder());
    f.load();
    // Another writer's bytes in every file show which files the save wrote.
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) writeBytes(file(tab), "untouched");
    auto texts = textsOf(f);
    // Only entry 7 differs from what was loaded. The comparison is with the loaded text and not
    // with the disk, so the foreign bytes in the other files stay.
    texts[7] = u"(^o^)／\n\n顔"_s;
    ASSERT_TRUE(f.save(texts).ok());
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) {
        if (tab == 7) continue;
        EXPECT_EQ(readBytes(file(tab)), "untouched") << tab;
    }
    EXPECT_EQ(readBytes(file(7)), text::encodeCp932(u"(^o^)／\r\n\r\n顔"_s));
    // The saved text is what the next save compares with.
    writeBytes(file(7), "untouched");
    // The same texts again: the first save became the new state to compare with, so file 7 is not
    // written a second time and keeps the foreign bytes.
    ASSERT_TRUE(f.save(texts).ok());
    EXPECT_EQ(readBytes(file(7)), "untouched");
}

TEST_F(EmoticonFilesTest, AMissingFolderGivesEmptyTextsAndIsCreatedAtSave) {
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    EmoticonFiles f(folder());
    f.load();
    auto texts = textsOf(f);
    for (const QString& t : texts) EXPECT_TRUE(t.isEmpty());
    texts[11] = u"お気に入り\n"_s;
    ASSERT_TRUE(f.save(texts).ok());
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) {
        // Texts that are still empty get their files too, so one save brings back the complete
        // set. Only tab 11 has content, with its LF stored as CR LF.
        ASSERT_TRUE(QFileInfo::exists(file(tab))) << tab;
        EXPECT_EQ(readBytes(file(tab)), tab == 11 ? text::encodeCp932(u"お気に入り\r\n"_s) : "")
            << tab;
    }
}

TEST_F(EmoticonFilesTest, AMissingFileAloneIsCreatedAtSave) {
    emoticon_testing::writeFixture(folder());
    ASSERT_TRUE(QFile::remove(file(9)));
    EmoticonFiles f(folder());
    f.load();
    EXPECT_TRUE(f.text(9).isEmpty());
    // Nothing was edited, so the missing file is the only reason to write; it comes back empty,
    // and the file of tab 0 keeps its bytes.
    ASSERT_TRUE(f.save(textsOf(f)).ok());
    EXPECT_TRUE(QFileInfo::exists(file(9)));
    EXPECT_EQ(readBytes(file(9)), "");
    EXPECT_EQ(readBytes(file(0)), emoticon_testing::fixtureBytes()[0]);
}

TEST_F(EmoticonFilesTest, AFileInAnotherLetterCaseIsTheSameFile) {
    // The fixture is not written here, so the upper-case name is the only form in which this file
    // exists.
    writeBytes(folder() + u"/KAO1.TXT"_s, "(^_^)");
    EmoticonFiles f(folder());
    f.load();
    EXPECT_EQ(f.text(0), u"(^_^)"_s);
    auto texts = textsOf(f);
    texts[0] = u"(^o^)"_s;
    ASSERT_TRUE(f.save(texts).ok());
    // The save goes to the name found on disk. A second file beside it, spelled Kao1.txt, would
    // leave two versions of one tab.
    EXPECT_EQ(readBytes(folder() + u"/KAO1.TXT"_s), "(^o^)");
    const QStringList names = QDir(folder()).entryList(QDir::Files);
    EXPECT_TRUE(names.contains(u"KAO1.TXT"_s));
    EXPECT_FALSE(names.contains(u"Kao1.txt"_s));
}

TEST_F(EmoticonFilesTest, AFileThatCouldNotBeReadIsNeverWritten) {
    emoticon_testing::writeFixture(folder());
    // The folder stays writable for the child; only the file's own mode forbids it.
    for (QString f = folder(); f.startsWith(root()); f = QFileInfo(f).path()) {
        testing_support::setMode(f, 0755);
        if (f == root()) break;
    }
    testing_support::giveToChildUser(folder());
    testing_support::setMode(folder(), 0777);
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) {
        testing_support::giveToChildUser(file(tab));
        testing_support::setMode(file(tab), 0666);
    }
    writeBytes(file(3), "keep me");
    // The loop above gave all files to the child user. This one goes back to root, so that the
    // child neither owns it nor has rights through its mode.
    if (::geteuid() == 0) (void)::chown(QFile::encodeName(file(3)).constData(), 0, 0);
    testing_support::setMode(file(3), 0000);

    const QString dir = folder();
    // The child's findings come back as one string, and the parent does the checking.
    const auto out = testing_support::inChildWithoutRoot([dir] {
        EmoticonFiles f(dir);
        f.load();
        QByteArray result = f.readable(3) ? "readable" : "unreadable";
        std::array<QString, EmoticonFiles::kTabs> texts;
        for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) texts[size_t(tab)] = f.text(tab);
        // The user sees an empty box for the unreadable file. Saving what is typed there would
        // destroy content that was not shown.
        texts[3] = u"typed over an empty box"_s;
        texts[4] = u"edited"_s;
        result += f.save(texts).ok() ? " saved" : " failed";
        return result;
    });
    // Gives the parent its read access back, which it needs if it does not run as root.
    testing_support::setMode(file(3), 0644);
    ASSERT_TRUE(out.has_value());
    // The save reports success although it passed over tab 3, and the edit in tab 4 shows that it
    // really wrote.
    EXPECT_EQ(*out, "unreadable saved");
    EXPECT_EQ(readBytes(file(3)), "keep me");
    EXPECT_EQ(readBytes(file(4)), "edited");
}

TEST_F(EmoticonFilesTest, APipeOrAFolderUnderAFileNameIsUnreadableAndLeftInPlace) {
    emoticon_testing::writeFixture(folder());
    // Both names must be free before a pipe and a folder can take their place.
    ASSERT_TRUE(QFile::remove(file(5)));
    ASSERT_TRUE(QFile::remove(file(6)));
    // Were the pipe opened, the load would wait here for a writer that never comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file(5)).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(file(6)));
    EmoticonFiles f(folder());
    f.load();
    EXPECT_FALSE(f.readable(5));
    EXPECT_FALSE(f.readable(6));
    // An ordinary file behind the two stays readable, so the load went on past them.
    EXPECT_TRUE(f.readable(7));
    auto texts = textsOf(f);
    texts[5] = u"typed"_s;
    texts[6] = u"typed"_s;
    EXPECT_TRUE(f.save(texts).ok());
    // Had the save replaced the pipe by a regular file, this would be true.
    EXPECT_FALSE(QFileInfo(file(5)).isFile());
    EXPECT_TRUE(QFileInfo(file(6)).isDir());
}

}  // namespace
