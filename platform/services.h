#pragma once
// Replaceable services: message boxes and questions, file, print and font dialogs, process
// starts, the clock and random numbers. The program uses the real ones built on Qt; tests
// install scripted ones that answer from a script, record every call and never block.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFont;
class QPrinter;
class QWidget;

namespace platform {

enum class MsgIcon { None, Information, Exclamation, Critical, Question };

class Services {
  public:
    virtual ~Services() = default;

    // A message box with an OK button; an empty title shows the program's title. The box
    // stays within the screen, its buttons in reach: a text too tall for it shows as much
    // as fits, and the whole in the box's details.
    virtual void msgBox(const QString& text, const QString& title = QString(),
                        MsgIcon icon = MsgIcon::None) = 0;
    // The same with details, which the box shows on request in a pane of their own that
    // scrolls: the whole list behind a message that sums it up.
    virtual void msgBoxWithDetails(const QString& text, const QString& details,
                                   const QString& title = QString(), MsgIcon icon = MsgIcon::None);
    // A question with Yes and No and the question icon; true for Yes. It stays within
    // the screen as a message box does.
    virtual bool ask(const QString& text, const QString& title = QString()) = 0;

    // File dialogs; an empty result means cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;

    // Starts a program as a process of its own in its folder, without waiting for it.
    virtual bool startProcess(const QString& program, const QStringList& arguments) = 0;

    // The clock: local date and time, and a millisecond counter that only goes forward.
    virtual QDateTime now() = 0;
    virtual qint64 msecsSinceStart() = 0;

    // A random number in [0, 1).
    virtual double random() = 0;

    // The print dialog on the given printer; the selection choice is offered only when
    // there is a selection, and then preselected. False means cancelled.
    virtual bool printDialog(QWidget* parent, QPrinter& printer, bool selectionOffered);
    // The font dialog, starting from `font`, listing sizes from minPoints to maxPoints;
    // on true `font` holds the choice, on false it is unchanged.
    virtual bool fontDialog(QWidget* parent, QFont& font, int minPoints, int maxPoints);
};

// The services in use; the real ones unless a test installed others.
Services& services();
// Installs replacement services (nullptr restores the real ones).
void setServices(std::unique_ptr<Services> replacement);

// The program's title, shown on message boxes without a title of their own.
QString programTitle();
void setProgramTitle(const QString& title);

// Ends the process at once, without any window's unload. Tests replace the handler.
[[noreturn]] void endProgramNow();
void setEndProgramHandler(std::function<void()> handler);

}  // namespace platform
