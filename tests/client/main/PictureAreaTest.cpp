// The picture area's switch between the still picture and the page after new mail,
// without a server: the arrival page as the receive session calls for it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "BrowserView.h"
#include "ClientState.h"
#include "FlashForm.h"
#include "MainForm.h"
#include "VipFlashForm.h"
#include "client/main/ClientTest.h"
#include "support/Bytes.h"
#include "support/MissingModules.h"

namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

class PictureArea : public testing_support::ClientTest {
  protected:
    QUrl page(const char* path) { return QUrl::fromLocalFile(at(QString::fromLatin1(path))); }
    void choosePages(const QByteArray& flash, const QByteArray& vip, const QByteArray& vipOn) {
        writeBytes(data(QStringLiteral("Flash.ini")), "[EXEINI]\r\nNAME=" + flash + "\r\n");
        QDir().mkpath(data(QStringLiteral("DATA/VIP")));
        writeBytes(data(QStringLiteral("DATA/VIP/Vip.ini")),
                   "[EXEINI]\r\nNAME=" + vip + "\r\nNAME2=" + vipOn + "\r\n");
    }
    // The browser view with its count bar in front.
    static void expectArrivalView(MainForm* f) {
        EXPECT_FALSE(f->Picture5->isHidden());
        EXPECT_FALSE(f->WebBrowser1->isHidden());
        EXPECT_FALSE(f->Picture2->isHidden());
        EXPECT_TRUE(f->WebBrowser1->offline());
    }
};

TEST_F(PictureArea, TwoArrivalsInOneRunBothEndOnTheArrivalPage) {
    choosePages("2", "4", "0");
    MainForm* f = forms::mainForm();
    const int standbyView = client::state().standbyView();
    EXPECT_FALSE(f->StandbyViewToggle);

    f->ShowArrivalPage(0);
    expectArrivalView(f);
    EXPECT_TRUE(f->Image1->isHidden()) << "the first switch hides the still picture behind";
    EXPECT_TRUE(f->StandbyViewToggle);
    EXPECT_EQ(f->WebBrowser1->address(), page("Flash/2.html"));

    f->ShowArrivalPage(3);  // VIP mail, but VIP arrivals keep the new-mail page
    expectArrivalView(f);
    EXPECT_FALSE(f->Image1->isHidden()) << "the second shows it behind the page";
    EXPECT_FALSE(f->StandbyViewToggle);
    EXPECT_EQ(f->WebBrowser1->address(), page("Flash/2.html"));

    // The view of the standby choice is neither changed nor stored.
    EXPECT_EQ(client::state().standbyView(), standbyView);
    EXPECT_TRUE(readBytes(data(QStringLiteral("FStay.ini"))).isEmpty());
}

TEST_F(PictureArea, TheVipPageOnlyForVipMailWhenChosen) {
    struct Case {
        QByteArray flash, vip, vipOn;
        int vipCount;
        const char* shown;  // "" for no page at all
    };
    const Case cases[] = {
        {"3", "5", "1", 1, "Stay/5.html"},
        {"3", "5", "1", 0, "Flash/3.html"},  // ticked, but no VIP mail this time
        {"3", "5", "0", 2, "Flash/3.html"},
        {"3", "5", "GetPPSErr", 2, "Flash/3.html"},
        // No VIP page chosen: the new-mail page the first switch opened stays.
        {"1", "GetPPSErr", "1", 1, "Flash/1.html"},
        {"GetPPSErr", "2", "0", 0, ""},
        {"6", "2", "0", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flash.constData() << " " << c.vip.constData() << " "
                                        << c.vipOn.constData() << " " << c.vipCount);
        choosePages(c.flash, c.vip, c.vipOn);
        MainForm* f = forms::mainForm();
        f->ShowArrivalPage(c.vipCount);
        expectArrivalView(f);
        if (*c.shown)
            EXPECT_EQ(f->WebBrowser1->address(), page(c.shown));
        else
            EXPECT_TRUE(f->WebBrowser1->address().isEmpty());
        TearDown();
        SetUp();
    }
}

TEST_F(PictureArea, TheHiddenSwitchTogglesBetweenPictureAndPage) {
    choosePages("4", "1", "0");
    MainForm* f = forms::mainForm();
    ASSERT_FALSE(f->Image1->isHidden());
    f->Command9->click();
    EXPECT_TRUE(f->Image1->isHidden());
    EXPECT_FALSE(f->Picture5->isHidden());
    EXPECT_TRUE(f->Picture2->isHidden()) << "no count bar over a plain switch";
    EXPECT_TRUE(f->WebBrowser1->offline());
    EXPECT_EQ(f->WebBrowser1->address(), page("Flash/4.html"));
    f->Command9->click();
    EXPECT_FALSE(f->Image1->isHidden());
    EXPECT_TRUE(f->Picture5->isHidden());
    EXPECT_TRUE(f->WebBrowser1->isHidden());
    EXPECT_TRUE(f->Picture2->isHidden());
}

// A browser module of another version is not called either: it reads as missing.
TEST_F(PictureArea, WithoutTheBrowserModuleTheAreaSaysWhichFileIsMissing) {
    choosePages("2", "4", "0");
    MainForm* f = forms::mainForm();
    f->show();
    using Unusable = testing_support::ModuleFolder::Unusable;
    for (const Unusable how : {Unusable::Missing, Unusable::OtherVersion}) {
        SCOPED_TRACE(how == Unusable::Missing ? "missing" : "another version");
        const testing_support::ModuleFolder unusable({QStringLiteral("tovaro-browser")}, how);
        f->WebBrowser1->hide();
        f->ShowArrivalPage(0);
        ASSERT_TRUE(f->WebBrowser1->isVisible());
        EXPECT_EQ(f->WebBrowser1->view(), nullptr);
        auto* notice = f->WebBrowser1->findChild<QLabel*>(QStringLiteral("missingBrowser"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_TRUE(notice->text().contains(QStringLiteral("「lib/tovaro-browser.so」")))
            << notice->text().toStdString();
    }
    // Once the module is there, the next showing makes the page and hides the text.
    f->WebBrowser1->hide();
    f->WebBrowser1->show();
    ASSERT_NE(f->WebBrowser1->view(), nullptr);
    EXPECT_FALSE(f->WebBrowser1->findChild<QLabel*>(QStringLiteral("missingBrowser"))->isVisible());
}

}  // namespace
