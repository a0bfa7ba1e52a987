#pragma once
// Services for tests: answers come from a script, every call is recorded, nothing blocks.

#include <QDateTime>
#include <QFont>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "services.h"

namespace testing_support {

struct RecordedMessage {
    QString text;
    QString title;  // as shown: the program's title when none was given
    platform::MsgIcon icon;
    bool question;
    QString details;  // what the box shows on request (msgBoxWithDetails)
};

// An accepted print dialog: the copies the user chose and the PDF file that stands in
// for the printer.
struct PrintAnswer {
    int copies = 1;
    QString pdfPath;
};

struct RecordedPrintDialog {
    bool selectionOffered;
};

struct RecordedFontDialog {
    QFont initial;
    int minPoints;
    int maxPoints;
};

struct RecordedStart {
    QString program;
    QStringList arguments;
};

class ScriptedServices : public platform::Services {
  public:
    // Scripts. An unscripted question answers No; an unscripted file dialog is cancelled.
    std::deque<bool> answers;
    std::deque<QString> fileNames;
    std::deque<double> randoms;
    // An unscripted print or font dialog is cancelled.
    std::deque<PrintAnswer> printAnswers;
    std::deque<QFont> fontChoices;
    bool processStartsSucceed = true;
    QDateTime clockNow = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    qint64 clockMsecs = 0;
    // Runs inside a message box or question, as a user's or timer's event would.
    std::function<void()> duringMessage;

    // Records.
    std::vector<RecordedMessage> messages;
    std::vector<RecordedStart> starts;
    std::vector<RecordedPrintDialog> printDialogs;
    std::vector<RecordedFontDialog> fontDialogs;
    // The texts of the messages and questions so far, in order.
    QStringList messageTexts() const;

    void msgBox(const QString& text, const QString& title, platform::MsgIcon icon) override;
    void msgBoxWithDetails(const QString& text, const QString& details, const QString& title,
                           platform::MsgIcon icon) override;
    bool ask(const QString& text, const QString& title) override;
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override;
    bool startProcess(const QString& program, const QStringList& arguments) override;
    QDateTime now() override { return clockNow; }
    qint64 msecsSinceStart() override { return clockMsecs; }
    double random() override;
    bool printDialog(QWidget* parent, QPrinter& printer, bool selectionOffered) override;
    bool fontDialog(QWidget* parent, QFont& font, int minPoints, int maxPoints) override;
};

// Installs fresh scripted services for the life of the object and gives access to them.
class ScopedScriptedServices {
  public:
    ScopedScriptedServices();
    ~ScopedScriptedServices();
    ScriptedServices* operator->() { return s_; }
    ScriptedServices& operator*() { return *s_; }

  private:
    ScriptedServices* s_;
};

// Thrown by the test handler of endProgramNow(), so that the caller stops there.
struct ProgramEnded {};

}  // namespace testing_support
