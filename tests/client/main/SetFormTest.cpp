// The settings window and the start-up password window, through their real widgets.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "Account.h"
#include "KojinForm.h"
#include "MainForm.h"
#include "SetForm.h"
#include "client/main/ClientTest.h"
#include "profile/ProfileFile.h"
#include "secrets/Secrets.h"
#include "support/Bytes.h"

namespace {

using testing_support::readBytes;
using testing_support::writeBytes;

class SettingsWindow : public testing_support::ClientTest {
  protected:
    std::optional<QString> value(const QString& file, const QString& key) {
        return profile::ProfileFile(data(file)).readValue(QStringLiteral("EXEINI"), key);
    }
};

TEST_F(SettingsWindow, OpensOnItsThirdTabAndCancelStillStoresTheOptions) {
    SetForm* f = forms::setForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("設定"));
    EXPECT_EQ(f->SSTab1->currentIndex(), 2);
    EXPECT_EQ(f->SSTab1->tabText(0), QStringLiteral("迷惑、その他"));
    EXPECT_EQ(f->SSTab1->tabText(1), QStringLiteral("サーバー設定"));
    EXPECT_EQ(f->SSTab1->tabText(2), QStringLiteral("ID,PASS"));
    f->CancelCommand->click();
    EXPECT_FALSE(forms::setFormExists() && !forms::setForm()->isUnloaded());
    const std::pair<const char*, const char*> expected[] = {{"NAME9", ""},     {"NUMBER14", "0"},
                                                            {"NUMBER15", "0"}, {"NUMBER16", "0"},
                                                            {"NUMBER18", "0"}, {"NAME12", ""}};
    for (const auto& [key, stored] : expected)
        EXPECT_EQ(value(QStringLiteral("ini.ini"), QString::fromLatin1(key)),
                  QString::fromLatin1(stored))
            << key;
}

TEST_F(SettingsWindow, EveryWayOfClosingStoresTheOptions) {
    enum Route { Cancel, Cansel, CloseBox };
    for (Route route : {Cancel, Cansel, CloseBox}) {
        QFile::remove(data(QStringLiteral("ini.ini")));
        SetForm* f = forms::setForm();
        f->Text2->setText(QStringLiteral("差出人"));
        f->Check1->setChecked(true);
        f->Text6->setText(QStringLiteral("7"));
        f->Check4->setChecked(true);
        f->Text3->setText(QStringLiteral("vip@example.jp"));
        if (route == Cancel)
            f->CancelCommand->click();
        else if (route == Cansel)
            f->Command5->click();
        else
            f->close();
        const std::pair<const char*, QString> expected[] = {
            {"NAME9", QStringLiteral("差出人")}, {"NUMBER14", QStringLiteral("1")},
            {"NUMBER15", QStringLiteral("0")},   {"NUMBER16", QStringLiteral("7")},
            {"NUMBER18", QStringLiteral("1")},   {"NAME12", QStringLiteral("vip@example.jp")}};
        for (const auto& [key, stored] : expected)
            EXPECT_EQ(value(QStringLiteral("ini.ini"), QString::fromLatin1(key)), stored)
                << key << " route " << route;
        SetForm* again = forms::setForm();
        EXPECT_NE(again, f);
        EXPECT_EQ(again->Text2->text(), QStringLiteral("差出人"));
        EXPECT_TRUE(again->Check1->isChecked());
        EXPECT_EQ(again->Text6->text(), QStringLiteral("7"));
        EXPECT_TRUE(again->Check4->isChecked());
        again->unloadForm();
    }
}

TEST_F(SettingsWindow, SetWritesTheAccountFileExactly) {
    SetForm* f = forms::setForm();
    f->SmtpText->setText(QStringLiteral("smtp.example.jp"));
    f->Pop3Text->setText(QStringLiteral("pop.example.jp"));
    f->MailText->setText(QStringLiteral("山田@example.jp"));
    f->ApopCheck->setChecked(true);
    f->OkCommand->click();
    EXPECT_EQ(readBytes(at(QStringLiteral("korvel.ini"))),
              QByteArray("SMTP=smtp.example.jp\r\nPOP3=pop.example.jp\r\nMAIL=\x8E\x52\x93\x63@"
                         "example.jp\r\nAPOP= 1\r\n"));
    EXPECT_EQ(account::current().Pop3Server, QStringLiteral("pop.example.jp"));
    EXPECT_EQ(account::current().ApopFlag, 1);
    // "設定" does not close the window.
    EXPECT_FALSE(f->isUnloaded());
}

TEST_F(SettingsWindow, TheIntervalAndTheHangUpExcludeEachOther) {
    SetForm* f = forms::setForm();
    EXPECT_EQ(f->Text6->text(), QStringLiteral("0"));
    // Typed in turn: only whole numbers change the switch.
    const std::tuple<QString, QString, bool> typed[] = {
        {QStringLiteral("-3"), QStringLiteral("-3"), true},
        {QStringLiteral("5分"), QStringLiteral("5分"), true},
        {QStringLiteral("10"), QStringLiteral("10"), false},
        {QStringLiteral("abc"), QStringLiteral("abc"), false},
        {QString(), QStringLiteral("0"), true},
        {QStringLiteral("2"), QStringLiteral("2"), false},
        {QStringLiteral("0"), QStringLiteral("0"), true},
    };
    for (const auto& [text, shown, enabled] : typed) {
        f->Text6->setText(text);
        EXPECT_EQ(f->Text6->text(), shown);
        EXPECT_EQ(f->Check2->isEnabled(), enabled) << qPrintable(text);
    }
    f->Check2->setChecked(true);
    EXPECT_FALSE(f->Text6->isEnabled());
    f->Check2->setChecked(false);
    EXPECT_TRUE(f->Text6->isEnabled());
    f->Text6->setText(QStringLiteral("5分"));
    f->unloadForm();
    EXPECT_EQ(value(QStringLiteral("ini.ini"), QStringLiteral("NUMBER16")), QStringLiteral("5分"));

    // Both stored on (an edited file): both controls are disabled.
    writeBytes(data(QStringLiteral("ini.ini")), "[EXEINI]\r\nNUMBER15=1\r\nNUMBER16=5\r\n");
    SetForm* again = forms::setForm();
    EXPECT_TRUE(again->Check2->isChecked());
    EXPECT_FALSE(again->Check2->isEnabled());
    EXPECT_FALSE(again->Text6->isEnabled());
}

TEST_F(SettingsWindow, TheLoginIsSavedProtectedOnlyWhenAsked) {
    SetForm* f = forms::setForm();
    f->IdText->setText(QStringLiteral("alice"));
    f->PassText->setText(QStringLiteral("パス word"));
    f->Command6->click();  // not ticked: only the switch is written
    EXPECT_EQ(account::current().PopUserId, QStringLiteral("alice"));
    EXPECT_EQ(account::current().PopPassword, QStringLiteral("パス word"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME3")), QStringLiteral("0"));
    EXPECT_FALSE(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME2")));

    f->Check3->setChecked(true);
    f->Command6->click();
    const QByteArray file = readBytes(data(QStringLiteral("iniIdPass.ini")));
    EXPECT_FALSE(file.contains("word")) << file.constData();
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME")),
              QStringLiteral("alice"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME3")), QStringLiteral("1"));
    f->unloadForm();
    EXPECT_EQ(forms::setForm()->PassText->text(), QStringLiteral("パス word"));
    EXPECT_FALSE(forms::setForm()->Check3->isChecked());
}

TEST_F(SettingsWindow, OkWithoutSavingKeepsAnEarlierSavedLogin) {
    writeBytes(data(QStringLiteral("iniIdPass.ini")),
               "[EXEINI]\r\nNAME=old\r\nNAME2=oldpass\r\nNAME3=1\r\n");
    SetForm* f = forms::setForm();
    f->IdText->setText(QStringLiteral("new"));
    f->PassText->setText(QStringLiteral("newpass"));
    f->Command6->click();
    EXPECT_EQ(account::current().PopUserId, QStringLiteral("new"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME")),
              QStringLiteral("old"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME2")),
              QStringLiteral("oldpass"));
    EXPECT_EQ(value(QStringLiteral("iniIdPass.ini"), QStringLiteral("NAME3")), QStringLiteral("0"));
}

TEST_F(SettingsWindow, APlainPasswordFromBeforeWorksAndIsThenStoredProtected) {
    writeBytes(data(QStringLiteral("iniIdPass.ini")),
               "[EXEINI]\r\nNAME=alice\r\nNAME2=oldsecret\r\nNAME3=1\r\n");
    SetForm* f = forms::setForm();
    EXPECT_EQ(f->PassText->text(), QStringLiteral("oldsecret"));
    f->Check3->setChecked(true);
    f->Command6->click();
    EXPECT_FALSE(readBytes(data(QStringLiteral("iniIdPass.ini"))).contains("oldsecret"));
    f->unloadForm();
    EXPECT_EQ(forms::setForm()->PassText->text(), QStringLiteral("oldsecret"));
}

TEST_F(SettingsWindow, AStoredPasswordThatCannotBeRecoveredCountsAsNone) {
    SetForm* f = forms::setForm();
    f->IdText->setText(QStringLiteral("alice"));
    f->PassText->setText(QStringLiteral("secret"));
    f->Check3->setChecked(true);
    f->Command6->click();
    f->unloadForm();
    // The key is lost (another machine, a new account).
    QDir(at(QStringLiteral("config"))).removeRecursively();
    EXPECT_EQ(forms::setForm()->PassText->text(), QString());
    EXPECT_EQ(forms::setForm()->IdText->text(), QStringLiteral("alice"));
}

TEST_F(SettingsWindow, TheDisplayNameReachesTheMainWindowAtOnce) {
    MainForm* main = forms::mainForm();
    forms::setForm()->Text2->setText(QStringLiteral("山田太郎"));
    EXPECT_EQ(main->Text7->text(), QStringLiteral("山田太郎"));
}

class PasswordWindow : public testing_support::ClientTest {
  protected:
    QString stored() {
        return profile::ProfileFile(data(QStringLiteral("ini.ini")))
            .readValue(QStringLiteral("EXEINI"), QStringLiteral("NAME10"))
            .value_or(QStringLiteral("<missing>"));
    }
};

TEST_F(PasswordWindow, AMismatchOrANoStoresNothing) {
    KojinForm* f = forms::kojinForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("個人用パスワード"));
    f->Text1->setText(QStringLiteral("abc"));
    f->Text2->setText(QStringLiteral("abd"));
    f->Command1->click();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text,
              QStringLiteral("入力間違いです。同じパスワードが入らなければいけません。\n確認をして"
                             "もう一度入力し直して下さい。"));
    EXPECT_EQ(f->Text1->text(), QStringLiteral("abc"));
    EXPECT_EQ(f->Text2->text(), QString());
    f->Text2->setText(QStringLiteral("abc"));
    services->answers.push_back(false);
    f->Command1->click();
    EXPECT_EQ(f->Text1->text(), QString());
    EXPECT_FALSE(f->isUnloaded());
    EXPECT_EQ(stored(), QStringLiteral("<missing>"));
}

TEST_F(PasswordWindow, AConfirmedPasswordIsStoredAsAHash) {
    KojinForm* f = forms::kojinForm();
    f->Text1->setText(QStringLiteral("Himitsu"));
    f->Text2->setText(QStringLiteral("Himitsu"));
    services->answers.push_back(true);
    f->Command1->click();
    EXPECT_TRUE(f->isUnloaded());
    const QString hash = stored();
    EXPECT_FALSE(hash.contains(QStringLiteral("Himitsu")));
    EXPECT_TRUE(secrets::checkStartupPassword(QStringLiteral("Himitsu"), hash));
    EXPECT_FALSE(secrets::checkStartupPassword(QStringLiteral("himitsu"), hash));

    // The empty password removes the protection.
    KojinForm* again = forms::kojinForm();
    services->answers.push_back(true);
    again->Command1->click();
    EXPECT_EQ(stored(), QString());
}

}  // namespace
