// The pet reads the growth count from its copy of the client's settings file by a name of
// its own; the two programs must still mean the same key. The client writes the count
// through its own settings, and the pet reads what was written.

#include <gtest/gtest.h>

#include <QFile>

#include "Growth.h"
#include "Settings.h"
#include "support/ProgramFolderTest.h"

namespace {

class DizizodGrowthHandOver : public testing_support::ProgramFolderTest {};

TEST_F(DizizodGrowthHandOver, TheCountTheClientWritesIsTheOneThePetReads) {
    // Other keys of the same section around it, as in a real settings file.
    ASSERT_TRUE(settings::write(settings::keys::composeFontSize, QStringLiteral("12")));
    for (const char* count : {"57", "0", "-3"}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(settings::write(settings::keys::growthCount, QString::fromLatin1(count)));
        ASSERT_TRUE(QFile::exists(data(QStringLiteral("ini.ini"))));
        EXPECT_EQ(dizizod::readGrowthIndex(data(QStringLiteral("ini.ini"))), atoi(count));
    }
}

}  // namespace
