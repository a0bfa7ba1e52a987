#include "MainForm.h"

#include <gtest/gtest.h>

#include "support/ProgramFolderTest.h"
#include "support/ScriptedServices.h"

namespace {

class MainWindow : public testing_support::ProgramFolderTest {
protected:
    testing_support::ScopedScriptedServices services;
};

TEST_F(MainWindow, OpensWithItsCaptionAndEndsTheProgramWhenUnloaded) {
    MainForm* f = forms::mainForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Tovaro　Ver 1.30"));
    EXPECT_EQ(f->outerWidthTwips(), 7875);
    EXPECT_EQ(f->outerHeightTwips(), 6120);
    EXPECT_THROW(f->unloadForm(), testing_support::ProgramEnded);
}

}  // namespace
