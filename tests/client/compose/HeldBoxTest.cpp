// The hold boxes without windows: the records a hold writes, byte for byte, the list,
// the recall and the removal with its renumbering.

#include <gtest/gtest.h>

#include "HeldBox.h"
#include "MailStore.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using namespace Qt::StringLiterals;
using compose::HeldBox;
using compose::HeldMail;
using stores::Store;
using testing_support::readBytes;

namespace {

// A held record as the hold writes it: no Date.
QByteArray heldRecord(const QString& subject, const QString& to, const QString& body) {
    // The recipient goes in through setFrom, so a held record keeps its To address in the From
    // field.
    stores::MailRecord r;
    r.setSubject(subject);
    r.setFrom(to);
    r.setBody(body);
    r.setLineEnd();
    r.setLiveFlag(1);
    return r.bytes().toByteArray();
}

class HeldBoxTest : public testing_support::ProgramFolderTest {};

TEST_F(HeldBoxTest, HoldingThreeAndDeletingTheSecondRenumbersTheThird) {
    for (Store store : {Store::HeldMail, Store::HeldReply}) {
        SCOPED_TRACE(store == Store::HeldMail ? "kvldata10.data" : "kvldata11.data");
        const HeldBox box(store);
        EXPECT_EQ(box.subjects().value(), QStringList());
        EXPECT_FALSE(QFile::exists(box.path())) << "listing created the box";
        const HeldMail mails[] = {{u" one@example.jp "_s, u"一通目"_s, u"  本文一\n二行目  "_s},
                                  {u"two@example.jp"_s, u" "_s, u"本文二"_s},
                                  {u"three@example.jp"_s, u"三通目"_s, u""_s}};
        for (int k = 0; k < 3; ++k) {
            const platform::Result<int> n = box.hold(mails[k]);
            ASSERT_TRUE(n) << n.status().message().toStdString();
            // Numbers count from 1 in file order, so the mail at k = 0 gets number 1.
            EXPECT_EQ(n.value(), k + 1);
        }
        const QByteArray first = heldRecord(u"一通目"_s, u"one@example.jp"_s, u"本文一\n二行目"_s);
        const QByteArray third = heldRecord(u"三通目"_s, u"three@example.jp"_s, QString());
        EXPECT_EQ(readBytes(box.path()),
                  first + heldRecord(QString(), u"two@example.jp"_s, u"本文二"_s) + third);
        EXPECT_EQ(box.subjects().value(), (QStringList{u"一通目"_s, QString(), u"三通目"_s}));

        ASSERT_TRUE(box.remove(2));
        const QByteArray left = readBytes(box.path());
        EXPECT_EQ(left, first + third);
        // Record k starts at k times the record length, and its Date field must be zero bytes over
        // the whole width.
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(left.mid(k * stores::kMailRecordLength + stores::kDateField.offset,
                               stores::kDateField.width),
                      QByteArray(stores::kDateField.width, '\0'));
        EXPECT_EQ(box.subjects().value(), (QStringList{u"一通目"_s, u"三通目"_s}));
        // The third mail has moved up and now answers to number 2.
        const std::optional<HeldMail> now2 = box.read(2).value();
        ASSERT_TRUE(now2);
        EXPECT_EQ(now2->to, u"three@example.jp"_s);
        EXPECT_FALSE(QFile::exists(stores::storeTempPath(store)));
        // Reading past the last record is no error: the result holds an empty optional.
        EXPECT_FALSE(box.read(3).value());
    }
}

TEST_F(HeldBoxTest, ALongBodyComesBackWholeAndAnOverlongOneIsMeasured) {
    const HeldBox box(Store::HeldMail);
    QString body;
    // The letters run from a to z over and over, so a body cut short or shifted would not compare
    // equal.
    for (int i = 0; i < 10000; ++i) body += QChar(u'a' + i % 26);
    ASSERT_TRUE(box.hold({u"to@example.jp"_s, u"長文"_s, body}));
    EXPECT_EQ(box.read(1).value()->body, body);

    // The measure is in stored bytes, not characters: 16000 double-byte characters give 32000, one
    // more letter 32001, and "a\nb" gives 1 + 2 + 1 = 4. An overlong body is counted in full, not
    // cut.
    const struct {
        const char* name;
        QString body;
        qsizetype bytes;
    } sizes[] = {{"double-byte characters count two", QString(16000, u'あ'), 32000},
                 {"one over the field", QString(16000, u'あ') + u'x', 32001},
                 {"line breaks count as CR LF", u"a\nb"_s, 4},
                 {"blanks around are trimmed", u"  ab  "_s, 2}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(HeldBox::bodyBytes(s.body), s.bytes);
    }
}

}  // namespace
