#pragma once
// A receive session of the main window that is sure to be running while a test acts:
// the scripted server holds its answer to the session's listing until the test is done.

#include <QList>
#include <QTimer>
#include <functional>

#include "Account.h"
#include "MainForm.h"
#include "support/mail/ScriptedPop3Server.h"

namespace testing_support {

// Runs one receive session of the main window against a scripted server that holds
// these messages; meanwhile runs while the session waits for the server, which then
// goes on. False when the session never got that far.
inline bool duringAReceive(const std::function<void()>& meanwhile,
                           QList<QByteArray> messages = {}) {
    ScriptedPop3Server pop(std::move(messages));
    pop.pauseOn("UIDL");
    MainForm* main = forms::mainForm();
    account::current().Pop3Server = pop.server();
    account::current().PopUserId = QStringLiteral("alice");
    account::current().PopPassword = QStringLiteral("secret");
    account::current().ApopFlag = 0;
    bool ran = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ran || !pop.commands().contains("UIDL")) return;
        ran = true;
        meanwhile();
        pop.resume();
    });
    watch.start(10);
    main->Label8_Click();
    return ran;
}

}  // namespace testing_support
