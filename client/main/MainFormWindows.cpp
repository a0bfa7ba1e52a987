// The main window's commands that open the small windows around it (the standby
// window, the clock, the calendar and the help), and the picture area's hidden switch.

#include <QAction>
#include <QPushButton>

#include "HelpForm.h"
#include "MainForm.h"
#include "MonthForm.h"
#include "TaikiForm.h"
#include "TimeForm.h"

void MainForm::connectWindowCommands() {
    connect(menuAction(QStringLiteral("mtime")), &QAction::triggered, this,
            [] { forms::showInFront(forms::timeForm()); });
    connect(menuAction(QStringLiteral("mkarenda")), &QAction::triggered, this,
            [] { forms::showInFront(forms::monthForm()); });
    connect(menuAction(QStringLiteral("mtorisetu")), &QAction::triggered, this,
            [this] { showHelp(); });
    connect(Command4, &QPushButton::clicked, this, &MainForm::Command4_Click);
    connect(Command9, &QPushButton::clicked, this, &MainForm::ToggleStandbyView);
}

void MainForm::Command4_Click() {
    // The standby window first: the program never stands without a window in view.
    TaikiForm* standby = forms::taikiForm();
    connect(standby, &TaikiForm::standbyEnded, this, &MainForm::comeBackFromStandby,
            Qt::UniqueConnection);
    forms::showInFront(standby);
    hide();
}

void MainForm::comeBackFromStandby() { forms::showInFront(this); }

void MainForm::showHelp() { forms::showHelpWindow(); }
