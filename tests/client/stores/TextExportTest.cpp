// The shown mail's two files without windows: the text export named after the subject
// and the vertical-text viewer's hand-over file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TextExport.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

class TextExport : public testing_support::ProgramFolderTest {};

// The expected bytes come from the program's own encoder, so these tests check layout and line
// ends; the code table itself has to be checked elsewhere.
QByteArray sjis(const QString& s) { return text::encodeCp932(s); }

// A subject is either used unchanged with ".txt" after it or refused as a whole; it is never
// trimmed or repaired. That is why " 会議 " keeps both blanks, and why "..." passes as "....txt"
// while "." and ".." give no name. A slash or backslash anywhere refuses it, but the full-width
// slash is an ordinary character.
TEST_F(TextExport, TheSubjectNamesTheFileUnlessItCouldLeaveTheFolder) {
    const struct {
        const char* name;
        QString subject;
        // No value means that the subject yields no file name at all.
        std::optional<QString> file;
    } cases[] = {
        {"plain", u"報告"_s, u"報告.txt"_s},
        {"blanks kept", u" 会議 "_s, u" 会議 .txt"_s},
        {"dots inside", u"v1.2..final"_s, u"v1.2..final.txt"_s},
        {"three dots", u"..."_s, u"....txt"_s},
        {"wildcards and colon", u"a*b?c:d"_s, u"a*b?c:d.txt"_s},
        {"full-width slash", u"Ａ／Ｂ"_s, u"Ａ／Ｂ.txt"_s},
        {"empty", QString(), std::nullopt},
        {"dot", u"."_s, std::nullopt},
        {"dot dot", u".."_s, std::nullopt},
        {"parent", u"../x"_s, std::nullopt},
        {"slash", u"a/b"_s, std::nullopt},
        {"backslash", u"..\\x"_s, std::nullopt},
        {"absolute", u"/etc/passwd"_s, std::nullopt},
        {"NUL", u"a"_s + QChar(0) + u"b"_s, std::nullopt},
        {"tab", u"a\tb"_s, std::nullopt},
        {"line break", u"a\nb"_s, std::nullopt},
        {"DEL", u"a\x7f"_s, std::nullopt},
        {"C1 control", u"a\u0085b"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stores::exportFileName(c.subject), c.file);
    }
}

TEST_F(TextExport, FourCrLfLinesInCp932AndTheSameTextForTheBodyBox) {
    // The blank before the subject, the empty line in the body and the blank at its end must all
    // survive the export.
    const stores::ShownMail mail{u" 週末の予定"_s, u"佐藤 <sato@example.jp>"_s,
                                 u"2026/01/02 03:04:05"_s, u"一行目\n\n三行目 "_s};
    // Two blanks follow each label, so the subject's own blank makes three after "Subject:". Each
    // "\n" of the body becomes CR LF, and one more CR LF closes the file.
    const QByteArray expected =
        "Subject:  " + sjis(u" 週末の予定"_s) + "\r\nFrom:  " + sjis(u"佐藤"_s) +
        " <sato@example.jp>\r\nDate:  " + "2026/01/02 03:04:05\r\nBody:  " + sjis(u"一行目"_s) +
        "\r\n\r\n" + sjis(u"三行目"_s) + " \r\n";
    EXPECT_EQ(stores::exportBytes(mail), expected);
    // The text for the box keeps plain "\n" and, unlike the file, has no line end after the body.
    EXPECT_EQ(stores::exportedText(mail),
              u"Subject:   週末の予定\nFrom:  佐藤 <sato@example.jp>\n"
              u"Date:  2026/01/02 03:04:05\nBody:  一行目\n\n三行目 "_s);

    const QString path = at(u"■TextQuickSave/x.txt"_s);
    // The file exists beforehand, so the export must replace its content and not add to it.
    writeBytes(path, "older and longer content than the export");
    ASSERT_TRUE(stores::writeExport(path, mail));
    EXPECT_EQ(readBytes(path), expected);
    // Hidden files are listed too, since a leftover temporary file could have a name starting with
    // a dot.
    EXPECT_EQ(QDir(at(u"■TextQuickSave"_s)).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"x.txt"_s})
        << "no temporary file is left behind";
}

TEST_F(TextExport, AMissingFolderFailsAndCreatesNothing) {
    ASSERT_TRUE(QDir(at(u"■TextQuickSave"_s)).removeRecursively());
    // An empty mail is enough here: the write has to fail because of the folder, whatever the
    // content.
    EXPECT_FALSE(stores::writeExport(stores::exportFolder() + u"/x.txt"_s, {}));
    EXPECT_FALSE(QFileInfo::exists(at(u"■TextQuickSave"_s)));
    ASSERT_TRUE(QDir(data(u"DATA/Edata"_s)).removeRecursively());
    EXPECT_FALSE(stores::writeViewerHandOver(u"本文"_s));
    EXPECT_FALSE(QFileInfo::exists(data(u"DATA/Edata"_s)));
}

TEST_F(TextExport, TheViewerGetsTheBodyWithCrLfAndACrLfAfterIt) {
    EXPECT_EQ(stores::viewerHandOverPath(), data(u"DATA/Edata/test.txt"_s));
    // The old 500 bytes are far more than the 18 written next, so a file that was not cut to its
    // new length would show.
    writeBytes(data(u"DATA/Edata/test.txt"_s), QByteArray(500, 'x'));
    // The body mixes both line ends: "\n" becomes CR LF, and the CR LF already there is not
    // doubled. The closing one is added even after a final line break, hence two at the end.
    ASSERT_TRUE(stores::writeViewerHandOver(u"縦書き\n二行目\r\n"_s));
    EXPECT_EQ(readBytes(data(u"DATA/Edata/test.txt"_s)),
              sjis(u"縦書き"_s) + "\r\n" + sjis(u"二行目"_s) + "\r\n\r\n");
    // A character without a CP932 form is handed over as "?".
    ASSERT_TRUE(stores::writeViewerHandOver(u"😀"_s));
    EXPECT_EQ(readBytes(data(u"DATA/Edata/test.txt"_s)), QByteArray("?\r\n"));
    // A null body is no failure; the viewer then gets the closing line end alone.
    ASSERT_TRUE(stores::writeViewerHandOver(QString()));
    EXPECT_EQ(readBytes(data(u"DATA/Edata/test.txt"_s)), QByteArray("\r\n"));
}

}  // namespace
