// The attachment folder's window: its list and count, the previews, deleting, its size.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "BrowserView.h"
#include "Settings.h"
#include "TenpFoldForm.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "profile/ProfileFile.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"

using namespace Qt::StringLiterals;
using testing_support::writeBytes;

namespace {

// Compared whole with the question the window asks, so the line breaks and the blank before one of
// them count too.
const QString kWarning =
    u"信頼できるファイルですか？ この選択が削除のためなら問題ありませんが、\n"
    u"実行する場合はウイルス（知らない人からのメールは特に注意）に注意して下さい。 \n"
    u"ウイルスはViewTypeもあります。HTML形式にも注意！\n\n"
    u"「いいえ」でキャンセルします。"_s;
const QString kNoFile = u"ファイルが選択されていません。"_s;
const QString kCannotDelete = u"削除出来ないファイルです。ファイルマネージャで削除して下さい。"_s;
const QString kTooLarge = u"このファイルは大きすぎるため、ここでは表示できません。"_s;

// A GIF of one red pixel, as a mail would bring it.
const QByteArray kRedGif = QByteArray::fromHex(
    "474946383961 0100 0100 80 00 00 ff0000 000000 2c 0000 0000 0100 0100 00 02 02 4401 00 3b");

// Drives the window by real clicks and keys on files put into the attachment folder. `services`
// records the messages the window raises and takes the replies from `answers`, so a test must set
// `answers` before the click that raises the question.
class AttachmentWindow : public testing_support::ClientTest {
  protected:
    QString in(const QString& name) const { return at(u"添付フォルダ/"_s + name); }
    void put(const QString& name, const QByteArray& bytes) { writeBytes(in(name), bytes); }

    // Each call asks for the form anew: after close() the earlier pointer is dead, and a test has
    // to take the one returned here.
    TenpFoldForm* open() {
        TenpFoldForm* f = forms::tenpFoldForm();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }
    static QStringList listed(const TenpFoldForm* f) {
        QStringList names;
        for (int i = 0; i < f->File1->count(); ++i) names << f->File1->item(i)->text();
        return names;
    }
    // The name must match exactly one row. A failed ASSERT leaves only this helper, not the test
    // that called it, so the test then goes on without the click.
    static void clickFile(TenpFoldForm* f, const QString& name) {
        const QList<QListWidgetItem*> items = f->File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        const QRect rect = f->File1->visualItemRect(items[0]);
        QTest::mouseClick(f->File1->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static void close(TenpFoldForm* f) {
        f->close();
        // The form's deletion is a posted event; it is delivered here by hand so that the next
        // open() builds a new window, which reads its stored size again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(forms::tenpFoldFormExists());
    }
    // A key that is not there reads as "<missing>", which keeps it apart from a key with an empty
    // value.
    QString iniValue(const QString& key) {
        return profile::ProfileFile(data(u"ini.ini"_s))
            .readValue(u"EXEINI"_s, key)
            .value_or(u"<missing>"_s);
    }
};

TEST_F(AttachmentWindow, ListsThePlainFilesOfTheFolderWithTheirNumberAndCaptionsWhole) {
    for (const QString& name : {u"b.txt"_s, u"A.gif"_s, u"program.exe"_s, u".hidden"_s})
        put(name, "x");
    ASSERT_TRUE(QDir(at(u"添付フォルダ"_s)).mkdir(u"folder"_s));
    TenpFoldForm* f = open();
    EXPECT_EQ(f->windowTitle(), u"添付フォルダの状況"_s);
    // Five entries were made; the hidden file and the subfolder are left out, and Text1 counts the
    // three that remain.
    EXPECT_EQ(listed(f), (QStringList{u"A.gif"_s, u"b.txt"_s, u"program.exe"_s}));
    EXPECT_EQ(f->Text1->text(), u"3"_s);
    EXPECT_EQ(f->Text4->text(), u"0"_s);
    EXPECT_TRUE(f->Text3->text().isEmpty());
    // The window keeps its state in these unseen boxes: Text4 is 1 while a file is selected and 0
    // otherwise, Text3 holds the selected file's path, and Text2 the path of the page in the
    // browser.
    for (QWidget* hidden : {f->Text2, f->Text3, f->Text4}) EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(f->Label1[0]->text(), u"画像表示用（JPEG,GIF等）"_s);
    EXPECT_EQ(f->Label1[3]->text(), u"ファイル数"_s);
    EXPECT_EQ(f->Command1->text(), u"削除"_s);
    EXPECT_EQ(f->palette().color(QPalette::Window), QColor(128, 128, 255));
    EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
    EXPECT_EQ(testing_support::narrowCountBoxes(f), QStringList());
}

TEST_F(AttachmentWindow, DeleteWithoutASelectedFileSaysSo) {
    put(u"a.txt"_s, "a");
    TenpFoldForm* f = open();
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, kNoFile);
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(services->messages[0].title, platform::programTitle());
    EXPECT_FALSE(services->messages[0].question);

    // A No to the delete question unselects: the next delete finds no file either.
    clickFile(f, u"a.txt"_s);
    // Clicking the file has already raised the warning; clearing it puts the delete question at
    // index 0.
    services->messages.clear();
    services->answers = {false};
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_EQ(services->messageTexts(), QStringList{u"選択したファイルを削除しますか？ "_s});
    EXPECT_EQ(services->messages[0].title, u"確認"_s);
    EXPECT_EQ(f->Text4->text(), u"0"_s);
    // With the selection gone, this press does not ask again: it adds only the no-file message,
    // and the file is still on disk.
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_EQ(services->messageTexts(),
              (QStringList{u"選択したファイルを削除しますか？ "_s, kNoFile}));
    EXPECT_TRUE(QFile::exists(in(u"a.txt"_s)));
}

TEST_F(AttachmentWindow, AFileClickedAndNotPreviewedIsDeletedOnYes) {
    put(u"a.txt"_s, "a");
    put(u"b.txt"_s, "b");
    TenpFoldForm* f = open();
    // No refuses the preview only. The file stays selected, with Text4 at 1 and its path in Text3,
    // so that it can be deleted without ever being opened.
    services->answers = {false};
    clickFile(f, u"b.txt"_s);
    EXPECT_EQ(services->messageTexts(), QStringList{kWarning}) << "one click, one question";
    EXPECT_EQ(services->messages[0].title, u"確認"_s);
    EXPECT_EQ(f->Text4->text(), u"1"_s);
    EXPECT_EQ(f->Text3->text(), in(u"b.txt"_s));
    // A file that arrives meanwhile is listed after the delete.
    put(u"c.txt"_s, "c");
    services->answers = {true};
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(in(u"b.txt"_s)));
    EXPECT_TRUE(QFile::exists(in(u"a.txt"_s)));
    // The delete reads the folder again instead of just dropping a row: b.txt goes, c.txt appears,
    // and the count stays at 2.
    EXPECT_EQ(listed(f), (QStringList{u"a.txt"_s, u"c.txt"_s}));
    EXPECT_EQ(f->Text1->text(), u"2"_s);
    EXPECT_EQ(f->Text4->text(), u"0"_s);
}

TEST_F(AttachmentWindow, TheKeysChooseAFileAsAClickDoesAndOpeningChoosesNone) {
    put(u"a.txt"_s, "a");
    put(u"b.txt"_s, "b");
    TenpFoldForm* f = open();
    f->File1->setFocus();
    EXPECT_TRUE(services->messages.empty()) << "the list's first focus is no choice";
    // Two replies for two key presses: End moves to b.txt and Home back to a.txt, and each move
    // raises the warning once, as a click would.
    services->answers = {false, false};
    QTest::keyClick(f->File1, Qt::Key_End);
    EXPECT_EQ(f->Text3->text(), in(u"b.txt"_s));
    QTest::keyClick(f->File1, Qt::Key_Home);
    EXPECT_EQ(services->messageTexts(), (QStringList{kWarning, kWarning}));
    EXPECT_EQ(f->Text3->text(), in(u"a.txt"_s));
    EXPECT_EQ(f->Text4->text(), u"1"_s);
}

TEST_F(AttachmentWindow, AFileRemovedBehindTheWindowsBackIsReportedAndTheListRefreshed) {
    put(u"a.txt"_s, "a");
    put(u"b.txt"_s, "b");
    TenpFoldForm* f = open();
    services->answers = {false};
    clickFile(f, u"a.txt"_s);
    // The list still shows a.txt and the window still has it selected, so the delete is asked and
    // answered before the missing file is noticed.
    ASSERT_TRUE(QFile::remove(in(u"a.txt"_s)));
    services->messages.clear();
    services->answers = {true};
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_EQ(services->messageTexts(),
              (QStringList{u"選択したファイルを削除しますか？ "_s, kCannotDelete}));
    EXPECT_EQ(services->messages[1].icon, platform::MsgIcon::None);
    // A failed delete refreshes the list and the count as a successful one does, but leaves Text4
    // at 1, where a successful one sets it to 0.
    EXPECT_EQ(listed(f), QStringList{u"b.txt"_s});
    EXPECT_EQ(f->Text1->text(), u"1"_s);
    EXPECT_EQ(f->Text4->text(), u"1"_s) << "the file stays selected";
    EXPECT_TRUE(QFile::exists(in(u"b.txt"_s)));
}

TEST_F(AttachmentWindow, PicturesShowInThePictureBoxAndEverythingElseInTheBrowser) {
    put(u"red.gif"_s, kRedGif);
    put(u"page.html"_s, "<html><body>page</body></html>");
    // The bytes decide, not the name.
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(in(u"picture.html"_s), "PNG"));
    // The opposite case to picture.html: a picture's name on bytes that are no picture, which must
    // go to the browser.
    put(u"text.gif"_s, "GIF is only its name");
    TenpFoldForm* f = open();

    // No: nothing is shown, the file is selected.
    services->answers = {false};
    // The No leaves the picture box empty although the file could be shown; only the selection
    // changes.
    clickFile(f, u"red.gif"_s);
    EXPECT_TRUE(f->Image1->pixmap().isNull());
    EXPECT_EQ(f->Text3->text(), in(u"red.gif"_s));

    // One Yes for each of the next two clicks, the first going to the browser and the second to
    // the picture box.
    services->answers = {true, true};
    clickFile(f, u"page.html"_s);
    clickFile(f, u"red.gif"_s);
    ASSERT_FALSE(f->Image1->pixmap().isNull());
    EXPECT_EQ(f->Image1->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(f->WebBrowser1->address(), QUrl::fromLocalFile(in(u"page.html"_s)))
        << "the browser keeps its page";
    EXPECT_EQ(f->Text3->text(), in(u"red.gif"_s));
    // Text3 follows the last click, while Text2 changes only when the browser gets a file; after
    // these two clicks they name different files.
    EXPECT_EQ(f->Text2->text(), in(u"page.html"_s));

    services->answers = {true};
    clickFile(f, u"text.gif"_s);
    EXPECT_EQ(f->WebBrowser1->address(), QUrl::fromLocalFile(in(u"text.gif"_s)));
    EXPECT_EQ(f->Image1->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red))
        << "the picture box keeps its picture";

    services->answers = {true};
    clickFile(f, u"picture.html"_s);
    EXPECT_EQ(f->Image1->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(f->WebBrowser1->address(), QUrl::fromLocalFile(in(u"text.gif"_s)));
    // The five clicks are red.gif refused, page.html, red.gif again, text.gif and picture.html.
    EXPECT_EQ(services->messages.size(), 5u) << "one question per click";
}

TEST_F(AttachmentWindow, AFileTooLargeForTheBrowserIsToldAndTheBrowserKeepsItsPage) {
    // Sparse files: their sizes cost no disk. The browser would lay such a text out
    // for minutes and show no later preview meanwhile.
    const std::pair<QString, qint64> large[] = {{u"huge.txt"_s, qint64(2) << 30},
                                                {u"over.txt"_s, (qint64(16) << 20) + 1}};
    // over.txt has 16 * 1048576 + 1 = 16777217 bytes, one more than 16 MiB. huge.txt has
    // 2147483648, one more than a signed 32-bit number holds, so a size cut to 32 bits would come
    // out negative.
    for (const auto& [name, size] : large) {
        QFile file(in(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    put(u"small.txt"_s, "small");
    TenpFoldForm* f = open();
    services->answers = {true};
    // Gives the browser a page first, so that the checks below can tell a page that was kept from
    // one that was never loaded.
    clickFile(f, u"small.txt"_s);
    for (const auto& file : large) {
        const QString& name = file.first;
        SCOPED_TRACE(name.toStdString());
        services->messages.clear();
        services->answers = {true};
        clickFile(f, name);
        // The size message comes after the Yes to the warning, so a large file raises two messages
        // where a small one raises one.
        ASSERT_EQ(services->messageTexts(), (QStringList{kWarning, kTooLarge}));
        EXPECT_EQ(services->messages[1].icon, platform::MsgIcon::None);
        EXPECT_EQ(f->WebBrowser1->address(), QUrl::fromLocalFile(in(u"small.txt"_s)));
        EXPECT_EQ(f->Text2->text(), in(u"small.txt"_s));
        EXPECT_EQ(f->Text3->text(), in(name)) << "the file is selected for deleting";
    }
    // It can still be deleted from here.
    services->answers = {true};
    // over.txt was clicked last and is therefore the one selected; huge.txt must stay.
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(in(u"over.txt"_s)));
    EXPECT_EQ(listed(f), (QStringList{u"huge.txt"_s, u"small.txt"_s}));
}

TEST_F(AttachmentWindow, AnHtmlAttachmentNeitherRunsItsScriptNorReachesTheNetwork) {
    // A server that would see the page's request for a remote picture.
    QTcpServer watcher;
    // No port is given, so the system picks a free one; the page's picture address is built from
    // it below.
    ASSERT_TRUE(watcher.listen(QHostAddress::LocalHost));
    put(u"evil.html"_s,
        "<html><head><title>untouched</title>"
        "<script>document.title = 'script ran';</script></head>"
        "<body onload=\"document.title = 'onload ran'\">"
        "<img src=\"http://127.0.0.1:" +
            QByteArray::number(watcher.serverPort()) + "/x.png\"></body></html>");
    TenpFoldForm* f = open();
    QWidget* view = f->WebBrowser1->view();
    // The view is missing when the browser module could not be loaded. Stopping here keeps the spy
    // below from being set on nothing.
    ASSERT_NE(view, nullptr) << "the browser module was not loaded";
    // The view is known only as a QWidget, so its signal is named by string and its title and url
    // are read as properties. The spy is set before the click so that no load can finish unseen.
    QSignalSpy finished(view, SIGNAL(loadFinished(bool)));
    services->answers = {true};
    clickFile(f, u"evil.html"_s);
    ASSERT_TRUE(finished.wait(60000));
    // Either script would have changed the title: the one in the head while the page is read, the
    // one in onload after it.
    EXPECT_EQ(view->property("title").toString(), u"untouched"_s);
    EXPECT_EQ(view->property("url").toUrl(), QUrl::fromLocalFile(in(u"evil.html"_s)));
    // The server takes in connections while the event loop runs, as it did during the wait above,
    // so a request for the picture would be pending by now.
    EXPECT_FALSE(watcher.hasPendingConnections());
}

// A stranger's page that sends the view elsewhere on its own (here to another file of
// the folder) stays where the user put it: the preview shows the one file clicked.
TEST_F(AttachmentWindow, AnHtmlAttachmentCannotSendThePreviewElsewhere) {
    // The target really exists, so a refresh that got through would load it and show the title
    // "moved".
    put(u"target.html"_s, "<html><head><title>moved</title></head><body></body></html>");
    put(u"go.html"_s,
        "<html><head><title>stays</title>"
        "<meta http-equiv=\"refresh\" content=\"0; url=target.html\"></head>"
        "<body><a href=\"target.html\">x</a></body></html>");
    TenpFoldForm* f = open();
    QWidget* view = f->WebBrowser1->view();
    ASSERT_NE(view, nullptr) << "the browser module was not loaded";
    QSignalSpy finished(view, SIGNAL(loadFinished(bool)));
    services->answers = {true};
    clickFile(f, u"go.html"_s);
    ASSERT_TRUE(finished.wait(60000));
    // The refresh starts a second load at once, refused or let through; it ends too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() >= 2; }, 60000))
        << "the page's refresh was never tried";
    // Title and address are read only after the second load has ended; read after the first, they
    // would be right even if the refresh then went through.
    EXPECT_EQ(view->property("title").toString(), u"stays"_s);
    EXPECT_EQ(view->property("url").toUrl(), QUrl::fromLocalFile(in(u"go.html"_s)));
}

TEST_F(AttachmentWindow, TheSizeIsKeptAndAStoredSwitchIsNoHeight) {
    TenpFoldForm* f = open();
    // With no size stored yet, the window opens at its own 10725 by 7950 twips.
    EXPECT_EQ(f->outerWidthTwips(), 10725);
    EXPECT_EQ(f->outerHeightTwips(), 7950);
    f->setOuterSizeTwips(9000, 6000);
    // Closing writes the size, the width under NUMBER21 and the height under NUMBER22, both in
    // twips. The window opened next starts from them.
    close(f);
    EXPECT_EQ(iniValue(u"NUMBER21"_s), u"9000"_s);
    EXPECT_EQ(iniValue(u"NUMBER22"_s), u"6000"_s);
    f = open();
    EXPECT_EQ(f->outerWidthTwips(), 9000);
    EXPECT_EQ(f->outerHeightTwips(), 6000);
    close(f);

    // "1" is what the Cc window's hover-help switch once left under NUMBER22.
    ASSERT_TRUE(settings::write(settings::keys::attachmentWindowHeight, u"1"_s));
    f = open();
    // Each value is judged by itself: the stored width of 9000 still holds, while the height of 1
    // is passed over for the default 7950.
    EXPECT_EQ(f->outerWidthTwips(), 9000);
    EXPECT_EQ(f->outerHeightTwips(), 7950);
}

TEST_F(AttachmentWindow, TheBrowserFollowsTheSizeOnlyAbove3500Twips) {
    using forms::twipsToPx;
    TenpFoldForm* f = open();
    f->setOuterSizeTwips(9000, 6000);
    // The left edge stays at 3120 twips. The width is 9000 - 3015 - 200 = 5785 twips and the
    // height 6000 - 500 = 5500, each turned into pixels by itself.
    EXPECT_EQ(f->WebBrowser1->geometry(),
              QRect(twipsToPx(3120), 0, twipsToPx(9000 - 3015 - 200), twipsToPx(6000 - 500)));
    // Only the height moves when the width is 3500 or less.
    f->setOuterSizeTwips(3000, 5000);
    // The height follows to 5000 - 500 = 4500 twips; the width keeps the 5785 worked out at the
    // earlier size.
    EXPECT_EQ(f->WebBrowser1->geometry(),
              QRect(twipsToPx(3120), 0, twipsToPx(9000 - 3015 - 200), twipsToPx(5000 - 500)));
    // Nothing moves at a height of 3500 or less, whatever the width.
    f->setOuterSizeTwips(8000, 3500);
    // 3500 itself is not above the bound. A width of 8000 would otherwise give 8000 - 3015 - 200 =
    // 4785 twips, but the browser keeps 5785 by 4500.
    EXPECT_EQ(f->WebBrowser1->geometry(),
              QRect(twipsToPx(3120), 0, twipsToPx(9000 - 3015 - 200), twipsToPx(5000 - 500)));
}

}  // namespace
