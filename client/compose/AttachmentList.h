#pragma once
// The attachments of one compose or reply window without widgets: the chosen files'
// paths in the order of choosing, and the rows of the name list that shows their titles.
// The paths stay a list: a comma is legal in a path, so the comma-joined text is made
// only to be shown and is never split again. The two lists are kept apart because the
// steps of the windows do not always change them together (the reply window's hold
// drops the paths and leaves the name list as it stands).

#include <QString>
#include <QStringList>

#include "Status.h"

namespace compose {

// The mail layer's words for a file it cannot open, used when a file is refused early
// so that the user meets one message for one fault.
QString unreadableAttachmentMessage(const QString& path);

// A file's title as the name list shows it: the name without its folder, cut so that
// its Shift-JIS form fits the 250-byte buffer with its closing NUL.
QString fileTitle(const QString& path);

// Success when the path names a regular file that can be opened for reading; otherwise
// the mail layer's message. A folder or a device is refused, since neither is a file
// that a mail can carry and reading a pipe would wait for ever.
platform::Status checkAttachable(const QString& path);

class AttachmentList {
  public:
    // The paths handed to the send, in the order of choosing.
    const QStringList& paths() const { return paths_; }
    // The rows of the name list.
    const QStringList& titles() const { return titles_; }
    bool isEmpty() const { return paths_.isEmpty(); }
    // The attachment text as shown: the paths joined by "," with nothing around them.
    QString text() const { return paths_.join(u','); }
    // The name the file dialog starts from: the one chosen last, empty at first.
    const QString& lastChosen() const { return lastChosen_; }

    // The attach button's choice: the path becomes the only attachment and its title a
    // further row. The add button's choice: the path is appended, with its title. An
    // empty choice (the dialog was cancelled) changes nothing and succeeds; a file that
    // cannot be read is refused with the mail layer's message and changes nothing.
    platform::Status attach(const QString& chosen);
    platform::Status add(const QString& chosen);

    // The cancel button and the compose window's clear: no paths, no rows.
    void clear();
    // No paths; the name list keeps its rows (the send's and the reply hold's steps).
    void dropPaths();

    // Before a send: the first path that can no longer be read, as its failure; a file
    // may vanish or lose its rights between choosing and sending.
    platform::Status checkAll() const;

  private:
    platform::Status take(const QString& chosen, bool replace);

    QStringList paths_;
    QStringList titles_;
    QString lastChosen_;
};

}  // namespace compose
