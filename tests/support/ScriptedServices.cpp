/*
 * Answers the program's dialogs, process starts and random numbers without a user. A scripted call
 * takes the front entry of its queue, so a test must queue entries in the order the program will
 * ask; an empty queue gives false, an empty name or 0.0. Messages, print and font dialogs and
 * process starts are recorded before they are answered, so cancelled ones appear too.
 */
#include "support/ScriptedServices.h"

#include <QPrinter>
#include <memory>

namespace testing_support {

void ScriptedServices::msgBox(const QString& text, const QString& title, platform::MsgIcon icon) {
    msgBoxWithDetails(text, QString(), title, icon);
}

void ScriptedServices::msgBoxWithDetails(const QString& text, const QString& details,
                                         const QString& title, platform::MsgIcon icon) {
    messages.push_back(
        {text, title.isEmpty() ? platform::programTitle() : title, icon, false, details});
    // Runs after the message is stored, so the callback finds it last in messages, and boxes it
    // opens itself are recorded behind it.
    if (duringMessage) duringMessage();
}

QStringList ScriptedServices::messageTexts() const {
    QStringList texts;
    for (const RecordedMessage& m : messages) texts << m.text;
    return texts;
}

bool ScriptedServices::ask(const QString& text, const QString& title) {
    messages.push_back({text, title.isEmpty() ? platform::programTitle() : title,
                        platform::MsgIcon::Question, true});
    if (duringMessage) duringMessage();
    // Read only after the callback, which may therefore still queue the answer; a question asked
    // inside it takes the front answer first.
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

bool ScriptedServices::printDialog(QWidget*, QPrinter& printer, bool selectionOffered) {
    printDialogs.push_back({selectionOffered});
    if (printAnswers.empty()) return false;
    const PrintAnswer a = printAnswers.front();
    printAnswers.pop_front();
    // Sends the output to a PDF file, so no real printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(a.pdfPath);
    printer.setCopyCount(a.copies);
    return true;
}

bool ScriptedServices::fontDialog(QWidget*, QFont& font, int minPoints, int maxPoints) {
    fontDialogs.push_back({font, minPoints, maxPoints});
    if (fontChoices.empty()) return false;
    font = fontChoices.front();
    fontChoices.pop_front();
    return true;
}

QString ScriptedServices::openFileName(QWidget*, const QString&, const QString&, const QString&) {
    if (fileNames.empty()) return {};
    QString f = fileNames.front();
    fileNames.pop_front();
    return f;
}

QString ScriptedServices::saveFileName(QWidget* w, const QString& c, const QString& d,
                                       const QString& f) {
    // Open and save dialogs share the one fileNames queue.
    return openFileName(w, c, d, f);
}

bool ScriptedServices::startProcess(const QString& program, const QStringList& arguments) {
    starts.push_back({program, arguments});
    return processStartsSucceed;
}

double ScriptedServices::random() {
    if (randoms.empty()) return 0.0;
    const double r = randoms.front();
    randoms.pop_front();
    return r;
}

ScopedScriptedServices::ScopedScriptedServices() {
    auto owned = std::make_unique<ScriptedServices>();
    // Kept before ownership moves away; the pointer is good only while these services stay
    // installed.
    s_ = owned.get();
    platform::setServices(std::move(owned));
}

ScopedScriptedServices::~ScopedScriptedServices() { platform::setServices(nullptr); }

}  // namespace testing_support
