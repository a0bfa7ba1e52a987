// The subject list as the compose window will host it: a subject box, a body and the
// list on a plain background, against a real registry file.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include "SubjectList.h"
#include "SubjectRecord.h"
#include "SubjectRegistry.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "support/Bytes.h"

using namespace Qt::StringLiterals;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// Puts a real SubjectList over a three-record subject file. The file is written before the
// registry and the list exist, so the fill at the end of SetUp finds rows 0 to 2 for each test.
class SubjectListHost : public testing_support::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        QByteArray bytes;
        for (const QString& s : {u"会議のお知らせ"_s, u"週末の予定"_s, u"お見積り"_s})
            bytes += *stores::makeSubjectRecord(s);
        writeBytes(path(), bytes);
        host = std::make_unique<QWidget>();
        host->resize(500, 400);
        subjectBox = new QLineEdit(host.get());
        subjectBox->setGeometry(10, 10, 300, 24);
        body = new QPlainTextEdit(host.get());
        body->setGeometry(10, 250, 480, 140);
        registry = std::make_unique<compose::SubjectRegistry>();
        list = new SubjectList(*registry, host.get());
        list->setGeometry(10, 40, 300, 120);
        list->setSubjectBox(subjectBox);
        list->acceptDropsOn(host.get());
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        list->showAndRefill();
    }
    // The list was built on *registry and is a child of host, so deleting host first takes the
    // list away while its registry still exists.
    void TearDown() override {
        host.reset();
        registry.reset();
        ClientTest::TearDown();
    }
    QString path() const { return at(u"Subject/kvldata12.data"_s); }
    // Clicks the centre of a row. Mouse events of an item view go to its viewport, and
    // visualItemRect is in viewport coordinates too. The row must exist, since item() gives null
    // beyond the end.
    void press(int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    // Declared before host, so that even without TearDown the members' reverse destruction order
    // deletes the list ahead of the registry.
    std::unique_ptr<compose::SubjectRegistry> registry;
    std::unique_ptr<QWidget> host;
    // Owned by host as its child widgets; these three pointers dangle once host is reset.
    QLineEdit* subjectBox = nullptr;
    QPlainTextEdit* body = nullptr;
    SubjectList* list = nullptr;
};

TEST_F(SubjectListHost, APressPutsTheRowsSubjectIntoTheBox) {
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->item(1)->text().startsWith(u"週末の予定   "_s)) << "padding and all";
    press(1);
    EXPECT_EQ(subjectBox->text(), u"週末の予定"_s);
    EXPECT_TRUE(registry->pickFlag());
    EXPECT_TRUE(services->messages.empty());

    // A move over the subject box reads the list again and drops the selection: a
    // press below the rows then finds none.
    list->showAndRefill();
    // The list is 120 pixels high and its three rows must end above y 110 for this click to hit
    // empty space.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 110));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"データが選択されていません"_s);
    EXPECT_EQ(subjectBox->text(), u"週末の予定"_s);
}

TEST_F(SubjectListHost, RegisterAndDeleteThroughTheList) {
    subjectBox->setText(u"ご挨拶"_s);
    list->registerSubject();
    ASSERT_EQ(list->count(), 4);
    // A record is 4 leading bytes and a 200-byte subject field, so four records make 816 bytes.
    EXPECT_EQ(readBytes(path()).size(), 4 * 204);

    subjectBox->clear();
    list->registerSubject();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"件名が空白です。保存出来ません。"_s);
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Information);

    // No keeps everything, the subject box's text included.
    services->messages.clear();
    // A delete needs a pick first. The press also fills the subject box, so the half-written text
    // is set after it.
    press(0);
    subjectBox->setText(u"書きかけの件名"_s);
    services->answers = {false};
    list->deleteSubject();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].question);
    EXPECT_EQ(services->messages[0].title, u"確認"_s);
    EXPECT_EQ(readBytes(path()).size(), 4 * 204);
    EXPECT_EQ(subjectBox->text(), u"書きかけの件名"_s);

    // The "No" above used up the pick, so deleting takes a new press; this one puts row 1's
    // subject into the box.
    press(1);
    services->answers = {true};
    list->deleteSubject();
    EXPECT_EQ(list->count(), 3);
    // With record 2 gone, the former third record starts at byte 204.
    EXPECT_EQ(readBytes(path()).mid(204, 204), *stores::makeSubjectRecord(u"お見積り"_s));
    EXPECT_EQ(subjectBox->text(), u"週末の予定"_s) << "the picked subject stays";
}

TEST_F(SubjectListHost, ADropOnTheBackgroundMovesTheListAndOneOnTheBodyDoesNot) {
    const QPoint pressPx(6, 4);  // 90 and 60 twips into the list
    // pressPx counts from the list's own corner while the event goes to the viewport inside its
    // frame, hence mapFrom.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {},
                      list->viewport()->mapFrom(list, pressPx));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {},
                        list->viewport()->mapFrom(list, pressPx));
    ASSERT_EQ(registry->pressPoint(), QPointF(90, 60));
    const QRect before = list->geometry();

    struct Drop {
        const char* name;
        QPoint at;      // in the host, pixels
        QPoint listAt;  // where the list's top left ends up
    };
    // The drops run in order on one list, so the third expects the place the second gave it. At 15
    // twips a pixel, x 200 is 3000 twips, and less the 90 of the press it is 2910, or pixel 194.
    const Drop drops[] = {
        {"on the body", QPoint(100, 300), before.topLeft()},
        {"on the background at x 3000 twips", QPoint(200, 200),
         QPoint(forms::twipsToPx(3000 - 90), forms::twipsToPx(3000 - 60))},
        {"on the subject box", QPoint(20, 20),
         QPoint(forms::twipsToPx(3000 - 90), forms::twipsToPx(3000 - 60))},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.name);
        QMimeData data;
        data.setData(SubjectList::dragMimeType(), QByteArrayLiteral("1"));
        QDropEvent drop(QPointF(d.at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // True means that the drop was taken, not that the list moved: the drops on the body and
        // the subject box give true as well.
        EXPECT_TRUE(list->takeBackgroundDrop(&drop));
        EXPECT_EQ(list->pos(), d.listAt);
        EXPECT_EQ(list->size(), before.size());
    }
}

}  // namespace
