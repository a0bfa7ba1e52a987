// The attachment strip as the compose and the reply window will host it: the real
// buttons clicked, the file dialog scripted, real files in a fresh program folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AttachmentPanel.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/ProgramFolderTest.h"
#include "support/ScriptedServices.h"

using namespace Qt::StringLiterals;
using Host = AttachmentPanel::Host;

namespace {

// Each test gets its own files, a compose window with the strip, and scripted answers in place of
// the file dialog and the message boxes.
class AttachmentStrip : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The count of presses belongs to the class and not to a window, so without this a test
        // would start from what an earlier one left.
        AttachmentPanel::resetTogglePresses();
        QDir().mkpath(at(u"files"_s));
        a = at(u"files/a.txt"_s);
        b = at(u"files/見積,最終版.pdf"_s);
        c = at(u"files/議事録　第二回.txt"_s);
        for (const QString& p : {a, b, c}) testing_support::writeBytes(p, "contents");
        open(Host::Compose);
    }
    void TearDown() override {
        // The window goes before the base class takes down the surroundings it was opened in.
        window.reset();
        ProgramFolderTest::TearDown();
    }
    // A window with the strip on top and room for the name list below it.
    void open(Host host) {
        // Also closes the window before it: the old widget is deleted here together with its
        // strip. Pointers taken from the old panel are no longer valid after a second open().
        window = std::make_unique<QWidget>();
        window->resize(640, 300);
        panel = new AttachmentPanel(host, window.get(), window.get());
        panel->setGeometry(0, 0, 640, panel->sizeHint().height());
        panel->List2->setGeometry(0, 40, 300, 120);
        // Puts the controls into their state at load, which differs by host, before the window is
        // shown.
        panel->resetForLoad();
        window->show();
        // Clicks are sent to real widgets, so the window has to be on the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Sends mouse events and does not call a slot, so a disabled button stays without effect as it
    // would for the user.
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QStringList rows() const {
        QStringList r;
        for (int i = 0; i < panel->List2->count(); ++i) r << panel->List2->item(i)->text();
        return r;
    }
    // Enabled states of attach, add, cancel and show-or-hide.
    std::vector<bool> enabled() const {
        return {panel->AttachCommand->isEnabled(), panel->Command9->isEnabled(),
                panel->Command10->isEnabled(), panel->ListToggle->isEnabled()};
    }

    // Each file dialog that opens takes the next entry of fileNames, and with none left it counts
    // as cancelled. Messages are collected instead of shown. Declared before the window, so it
    // outlives it.
    testing_support::ScopedScriptedServices services;
    std::unique_ptr<QWidget> window;
    // Owned by the window, and set anew by each open().
    AttachmentPanel* panel = nullptr;
    QString a, b, c;
};

TEST_F(AttachmentStrip, ControlsAsEachWindowLoadsThem) {
    EXPECT_EQ(panel->AttachCommand->text(), u"添付File"_s);
    EXPECT_EQ(panel->ListToggle->objectName(), u"Command16"_s);
    // The compose window loads with the add button disabled, as there is nothing yet to add to.
    // The reply window below loads with it enabled.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true, true}));
    EXPECT_FALSE(panel->List2->isVisible());
    EXPECT_TRUE(panel->AttachText->isReadOnly());
    EXPECT_EQ(testing_support::clippedCaptions(window.get()), QStringList());

    // The same strip for the other host: a shorter caption, another object name for the
    // show-or-hide button, and the add button enabled.
    open(Host::Reply);
    EXPECT_EQ(panel->AttachCommand->text(), u"添付"_s);
    EXPECT_EQ(panel->ListToggle->objectName(), u"Command6"_s);
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(panel->List2->isVisible());
    EXPECT_EQ(testing_support::clippedCaptions(window.get()), QStringList());
}

TEST_F(AttachmentStrip, AttachThenAddTwoFiles) {
    services->fileNames = {a, b, c};
    click(panel->AttachCommand);
    // Attaching disables its own button, so further files go through the add button and cannot
    // replace the first by accident.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true}));
    // The first file does not show the list; the add button does.
    EXPECT_FALSE(panel->List2->isVisible());
    click(panel->Command9);
    click(panel->Command9);
    EXPECT_TRUE(panel->List2->isVisible());

    EXPECT_EQ(panel->paths(), (QStringList{a, b, c}));
    // Two commas join the three paths, and a third belongs to the second file's name.
    EXPECT_EQ(panel->AttachText->text(), a + u',' + b + u',' + c);
    EXPECT_EQ(rows(), (QStringList{u"a.txt"_s, u"見積,最終版.pdf"_s, u"議事録　第二回.txt"_s}));
    EXPECT_TRUE(services->messages.empty());
    EXPECT_TRUE(panel->checkAll());
}

TEST_F(AttachmentStrip, CancelDropsEverythingAndAttachStartsANewList) {
    services->fileNames = {a, b, c};
    click(panel->AttachCommand);
    click(panel->Command9);
    click(panel->Command10);
    EXPECT_TRUE(panel->paths().isEmpty());
    EXPECT_EQ(panel->AttachText->text(), QString());
    EXPECT_EQ(panel->List2->count(), 0);
    EXPECT_FALSE(panel->List2->isVisible());
    // Cancel enables attach and disables add and itself, which leaves attaching as the way on.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true}));

    click(panel->AttachCommand);
    // The third scripted name is used here, as the first two went to the earlier clicks. Nothing
    // of them may come back in the new list.
    EXPECT_EQ(panel->paths(), QStringList{c});
    EXPECT_EQ(rows(), QStringList{u"議事録　第二回.txt"_s});
}

TEST_F(AttachmentStrip, ACancelledDialogStillDisablesAttach) {
    click(panel->AttachCommand);  // nothing scripted: the dialog is cancelled
    EXPECT_TRUE(panel->paths().isEmpty());
    EXPECT_EQ(panel->List2->count(), 0);
    // The button states change as after a real choice, although there is no attachment.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, true}));
    // With no attachment the add button only shows the empty list, without a dialog.
    services->fileNames = {a};
    click(panel->Command9);
    EXPECT_TRUE(panel->List2->isVisible());
    // The scripted name is still waiting, which shows that no dialog was opened.
    EXPECT_EQ(services->fileNames.size(), 1u);
    EXPECT_TRUE(panel->paths().isEmpty());
    // Cancel is the way back to an enabled attach button.
    click(panel->Command10);
    EXPECT_TRUE(panel->AttachCommand->isEnabled());
}

TEST_F(AttachmentStrip, AFileThatCannotBeReadIsRefusedWithAMessage) {
    const QString missing = at(u"files/ない.txt"_s);
    // One name for each of the three dialogs below: a refused attach, a good attach, a refused
    // add.
    services->fileNames = {missing, a, missing};
    click(panel->AttachCommand);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"添付ファイルを開けません: "_s + missing);
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(panel->paths().isEmpty());
    EXPECT_EQ(panel->List2->count(), 0);
    // A refused file leaves the buttons as a cancelled dialog does, so cancel has to be clicked
    // before the next attach.
    EXPECT_FALSE(panel->AttachCommand->isEnabled());

    click(panel->Command10);
    click(panel->AttachCommand);
    click(panel->Command9);
    // The second message comes from the refused add, and the file attached before it stays.
    EXPECT_EQ(services->messages.size(), 2u);
    EXPECT_EQ(panel->paths(), QStringList{a});
    EXPECT_EQ(rows(), QStringList{u"a.txt"_s});
}

TEST_F(AttachmentStrip, TheShowOrHideCountOutlivesTheWindowPerHost) {
    services->fileNames = {a, b};
    click(panel->AttachCommand);
    click(panel->Command9);
    ASSERT_TRUE(panel->List2->isVisible());

    // Press 1. An odd count hides the list and turns the button yellow with 非表示; an even count
    // shows it and turns it grey with 表示. The caption tells the state reached, not what the next
    // press will do.
    click(panel->ListToggle);
    EXPECT_EQ(panel->ListToggle->text(), u"非表示"_s);
    EXPECT_EQ(panel->ListToggle->palette().color(QPalette::Button), QColor(255, 255, 0));
    EXPECT_FALSE(panel->List2->isVisible());
    // The add button shows the list without touching the show-or-hide button.
    click(panel->Command9);
    // The list and the button can disagree from here on: the button goes by the count of presses,
    // not by whether the list is visible.
    EXPECT_TRUE(panel->List2->isVisible());
    EXPECT_EQ(panel->ListToggle->text(), u"非表示"_s);

    // The next opening of the compose window goes on from an odd count; the reply
    // window counts on its own.
    open(Host::Compose);
    // Hidden by hand, so that finding the list visible below is the work of the press.
    panel->List2->hide();
    click(panel->ListToggle);
    EXPECT_EQ(panel->ListToggle->text(), u"表示"_s);
    EXPECT_EQ(panel->ListToggle->palette().color(QPalette::Button), QColor(192, 192, 192));
    EXPECT_TRUE(panel->List2->isVisible());
    // One press in the first window and one in this.
    EXPECT_EQ(AttachmentPanel::togglePresses(Host::Compose), 2);

    open(Host::Reply);
    click(panel->ListToggle);
    EXPECT_EQ(panel->ListToggle->text(), u"非表示"_s);
    // Still at its first press, untouched by the two of the compose window.
    EXPECT_EQ(AttachmentPanel::togglePresses(Host::Reply), 1);
}

TEST_F(AttachmentStrip, StepsOfTheOtherCommands) {
    services->fileNames = {a, b, c};
    click(panel->AttachCommand);
    click(panel->Command9);

    panel->prepareForSend();
    // Making ready for the send gives the buttons their state at the compose window's load and
    // hides the list, but keeps the paths, which the send still needs.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, true, true}));
    EXPECT_FALSE(panel->List2->isVisible());
    EXPECT_EQ(panel->paths(), (QStringList{a, b}));

    // After the send, and at the reply window's hold: the text goes, the rows stay.
    panel->dropPaths();
    EXPECT_TRUE(panel->paths().isEmpty());
    EXPECT_EQ(panel->AttachText->text(), QString());
    EXPECT_EQ(rows(), (QStringList{u"a.txt"_s, u"見積,最終版.pdf"_s}));
    EXPECT_TRUE(panel->AttachCommand->isEnabled());

    click(panel->AttachCommand);
    // One path but three rows: the two that stayed and the new one. The rows alone do not tell
    // what will be sent.
    EXPECT_EQ(panel->paths(), QStringList{c});
    EXPECT_EQ(rows().size(), 3);

    panel->clearAll();
    EXPECT_TRUE(panel->paths().isEmpty());
    EXPECT_EQ(panel->List2->count(), 0);
    EXPECT_FALSE(panel->List2->isVisible());
    // The same end state as after a click on cancel.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true}));
}

}  // namespace
