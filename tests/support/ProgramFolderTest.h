#pragma once
// A fresh program folder for each test, laid out as the staged one, with
// TOVARO_PROGRAM_DIR pointing at it.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/QtPrinters.h"

namespace testing_support {

// Creates the program folder's layout under root.
void createProgramLayout(const QString& root);

class ProgramFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The program folder and paths in it ('/' separated).
    QString root() const;
    QString at(const QString& relative) const;
    QString data(const QString& relative) const;  // in the data folder

  private:
    std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace testing_support
