#pragma once
// The mail-list window. Receiving stages every incoming mail in its subject,
// sender, date and body boxes before filing it, so the window is often loaded
// without being shown.

#include "forms/Form.h"

class QCheckBox;
class QLineEdit;
class QTextEdit;

class TyakuForm : public forms::Form {
    Q_OBJECT
public:
    TyakuForm();

    void load() override;
    void unload() override;

    QLineEdit* Text5 = nullptr;   // row-selected flag: "1" after a row's mail was read
    QLineEdit* Text7 = nullptr;   // subject
    QLineEdit* Text8 = nullptr;   // sender (the recipient in the sent store)
    QLineEdit* Text9 = nullptr;   // date
    QTextEdit* rtfEd = nullptr;   // body
    QLineEdit* Text11 = nullptr;  // body of the last clicked mail
    QCheckBox* Check1 = nullptr;  // close this window after a reply has been sent

    // Puts an incoming mail into the boxes. The row-selected flag is cleared:
    // the boxes no longer show the row that was read.
    void stage(const QString& subject, const QString& from, const QString& date, const QString& body);
};

namespace forms {
TyakuForm* tyakuForm();
bool tyakuFormExists();
}  // namespace forms
