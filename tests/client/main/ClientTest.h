#pragma once
// A fresh program folder and scripted services for each test of the client's
// windows; every window is gone again when the test ends, so the next test
// creates its windows anew, as a new start of the client would.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include "Account.h"
#include "ClientState.h"
#include "WindowLinks.h"
#include "forms/Form.h"
#include "support/ProgramFolderTest.h"
#include "support/ScriptedServices.h"

namespace testing_support {

class ClientTest : public ProgramFolderTest {
  protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Protected passwords use a key file of this test's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(at(QStringLiteral("config"))));
        qputenv("TOVARO_SECRET_STORE", "file");
        // The single-instance lock of each test's program folder goes into a runtime
        // folder of the test's own, not into the shared temporary folder.
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        QDir().mkpath(at(QStringLiteral("runtime")));
        QFile::setPermissions(at(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(at(QStringLiteral("runtime"))));
        resetAccount();
        client::state().reset();
    }
    void TearDown() override {
        // Deleting one window may delete others (its popups): hold them weakly.
        QList<QPointer<forms::Form>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<forms::Form*>(w)) windows.append(f);
        for (const QPointer<forms::Form>& f : windows) delete f.data();
        client::setComposeWindows({});
        client::setListWindow({});
        resetAccount();
        client::state().reset();
        qunsetenv("XDG_CONFIG_HOME");
        if (oldRuntime_.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        ProgramFolderTest::TearDown();
    }
    static void resetAccount() {
        account::current().SmtpServer.clear();
        account::current().Pop3Server.clear();
        account::current().OwnAddress.clear();
        account::current().ApopFlag = 0;
        account::current().SmtpAuth = false;
        account::current().PopUserId.clear();
        account::current().PopPassword.clear();
    }

    ScopedScriptedServices services;

  private:
    QByteArray oldRuntime_;
};

}  // namespace testing_support
