#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "MailStore.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using namespace stores;

namespace {

class MailStores : public testing_support::ProgramFolderTest {};

MailRecord mail(int i) {
    MailRecord r;
    r.fill(QStringLiteral("件名%1").arg(i), QStringLiteral("2026/12/%1").arg(i),
           QStringLiteral("from%1@example.jp").arg(i), QStringLiteral("本文%1\n").arg(i));
    return r;
}

TEST_F(MailStores, EveryStoreLiesInTheDataFolderUnderItsOwnNames) {
    struct Case {
        Store store;
        const char* file;
        const char* temp;
        int selector;
    };
    const Case cases[] = {
        {Store::Received, "kvldata2.data", "KVLDATA2.TMP", 1},
        {Store::Sent, "kvldata5.data", "KVLDATA5.TMP", 2},
        {Store::GoldVault, "kvldata6.data", "KVLDATA6.TMP", 3},
        {Store::SilverVault, "kvldata7.data", "KVLDATA7.TMP", 4},
        {Store::BronzeVault, "kvldata8.data", "KVLDATA8.TMP", 5},
        {Store::Vip, "kvldata80.data", "KVLDATA80.TMP", 6},
        {Store::HeldMail, "kvldata10.data", "KVLDATA10.TMP", 0},
        {Store::HeldReply, "kvldata11.data", "KVLDATA11.TMP", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(storePath(c.store), data(QString::fromLatin1(c.file)));
        EXPECT_EQ(storeTempPath(c.store), data(QString::fromLatin1(c.temp)));
        EXPECT_EQ(storeInfo(c.store).selector, c.selector);
        if (c.selector) {
            ASSERT_NE(storeForSelector(c.selector), nullptr);
            EXPECT_EQ(storeForSelector(c.selector)->store, c.store);
        }
    }
    EXPECT_EQ(storeForSelector(0), nullptr);
    EXPECT_EQ(storeForSelector(7), nullptr);
}

TEST_F(MailStores, AppendReadHeadersAndRemoveOneMail) {
    const QString path = storePath(Store::Received);
    ASSERT_EQ(CountRecords(path).value(), 0);
    for (int i = 1; i <= 5; ++i) {
        const auto n = AppendRecord(path, mail(i));
        ASSERT_TRUE(n);
        EXPECT_EQ(n.value(), i);
    }
    const auto headers = ReadHeaders(path);
    ASSERT_TRUE(headers);
    ASSERT_EQ(headers.value().count(), 5);
    EXPECT_EQ(headers.value().subject(4), QStringLiteral("件名4"));
    EXPECT_EQ(headers.value().date(4), QStringLiteral("2026/12/4"));
    EXPECT_EQ(headers.value().from(4), QStringLiteral("from4@example.jp"));

    ASSERT_TRUE(FlagRecord(path, 3));
    ASSERT_TRUE(CompactStore(path, storeTempPath(Store::Received)));
    EXPECT_EQ(QFileInfo(path).size(), 4 * kMailRecordLength);
    const int expected[] = {1, 2, 4, 5};
    for (int n = 1; n <= 4; ++n) {
        MailRecord r;
        ASSERT_TRUE(ReadRecord(path, n, r).value());
        EXPECT_EQ(r.bytes(), mail(expected[n - 1]).bytes()) << "record " << n;
    }
    MailRecord r;
    EXPECT_FALSE(ReadRecord(path, 5, r).value());
}

TEST_F(MailStores, CountingAMissingStoreCreatesItEmpty) {
    const QString path = storePath(Store::Vip);
    ASSERT_FALSE(QFile::exists(path));
    EXPECT_EQ(CountRecords(path).value(), 0);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

}  // namespace
