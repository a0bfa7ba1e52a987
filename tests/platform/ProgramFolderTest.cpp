/*
 * Checks that differently spelled paths lead to one place under the program folder. Each test
 * passes a spelling with other letter case, backslashes or a leading separator, and compares the
 * result with the exact path under the fixture's root.
 */
#include "support/ProgramFolderTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "paths/ProgramFolder.h"
#include "support/Bytes.h"

namespace {

class ProgramFolder : public testing_support::ProgramFolderTest {};

TEST_F(ProgramFolder, TheEnvironmentVariableNamesTheProgramFolder) {
    EXPECT_EQ(paths::programDir(), root());
    EXPECT_EQ(paths::dataDir(), at(QStringLiteral("★MailData")));
}

TEST_F(ProgramFolder, SpellingsThatDifferInCaseAndSeparatorsReachOneFile) {
    testing_support::writeBytes(data(QStringLiteral("kvldata2.data")), "x");
    const QString expected = data(QStringLiteral("kvldata2.data"));
    // The leading backslash does not make the path absolute; it still resolves below the program
    // folder.
    EXPECT_EQ(paths::resolve(QStringLiteral("\\★MAilData\\kvldata2.data")), expected);
    EXPECT_EQ(paths::resolve(QStringLiteral("★mailDATA/KVLDATA2.DATA")), expected);
    EXPECT_EQ(paths::dataPath(QStringLiteral("KvlData2.Data")), expected);
    EXPECT_EQ(paths::resolve(QStringLiteral("★MailData\\DATA\\fdata")),
              data(QStringLiteral("DATA/Fdata")));
}

TEST_F(ProgramFolder, WhatDoesNotExistKeepsTheCanonicalSpelling) {
    // With the folder gone, the spelling ★MailData cannot be picked up from the disk.
    ASSERT_TRUE(QDir(at(QStringLiteral("★MailData"))).removeRecursively());
    EXPECT_EQ(paths::resolve(QStringLiteral("\\★MAilData\\kvldata2.data")),
              at(QStringLiteral("★MailData/kvldata2.data")));
    // An unknown name keeps its own letter case, and just its separator is changed.
    EXPECT_EQ(paths::resolve(QStringLiteral("New\\File.TXT")), at(QStringLiteral("New/File.TXT")));
}

TEST_F(ProgramFolder, AbsolutePathsAreMappedFromTheRoot) {
    testing_support::writeBytes(at(QStringLiteral("Pic.BMP")), "x");
    EXPECT_EQ(paths::resolve(root() + QStringLiteral("/pic.bmp")), at(QStringLiteral("Pic.BMP")));
}

}  // namespace
