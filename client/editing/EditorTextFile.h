#pragma once
// The editor's plain text files and header lines: CP932 on disk, CR LF line ends, no
// widgets, so that every rule can be checked on bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

#include "Status.h"
#include "files/PlainFile.h"

namespace editing {

// The three windows that carry the editor; they differ in their header labels.
enum class EditorWindow { Compose, List, Reply };
// Save with header runs from the file menu or from the toolbar key.
enum class SaveCommand { Menu, Key };

// The editor state of the whole program, shared by the three windows and never saved.
inline QString EditorFilePath;
inline qint16 EditorModified = 0;  // -1: changed since the last save or New
inline qint16 BoldToggle = 0;
inline qint16 ItalicToggle = 0;
inline qint16 UnderlineToggle = 0;

// Advances a shared press counter; true when the style is to be switched on. The body's
// own font is not consulted, so a press in one window answers the press in another.
bool advanceToggle(qint16& counter);

class EditorTextFile {
  public:
    // The largest file the editor opens: a body far larger no longer edits smoothly.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    // The untitled file name that New makes the current file.
    static QString untitledName();
    // The filter of the editor's open and save dialogs.
    static QString dialogFilter();
    // The title of the editor's open and save dialogs.
    static QString dialogTitle();

    // The part of a path up to and including its last backslash; the whole path when
    // it has none.
    static QString folderOfPath(const QString& path);
    // The part after the last backslash; the whole path when it has none.
    static QString fileNameOfPath(const QString& path);

    // A body's text with CR LF line ends, whatever mix of breaks it holds.
    static QString withCrLf(const QString& body);
    // The bytes of a saved file: the body, then one CR LF. A character without a CP932
    // form becomes "?"; nothing else is lost.
    static QByteArray savedBytes(const QString& body);
    // How many characters of the text have no CP932 form (each is saved as "?").
    static qsizetype charactersWithoutCp932(const QString& text);
    // The question asked before a save would store `count` characters as "?".
    static QString lossQuestion(qsizetype count);
    // The bytes New's save writes: the body as it stands, no break added.
    static QByteArray plainBytes(const QString& body);
    // The text an opened file gives: every line followed by CR LF, where a line ends at
    // CR LF or at a lone CR and a lone LF stays inside its line.
    static QString openedText(const QByteArray& bytes);

    // Writes bytes atomically: on failure the old file stays as it was.
    static platform::Status write(const QString& path, const QByteArray& bytes);
    // Reads a whole file and applies the open rule. A pipe, a device, a folder or a
    // file above kMaxFileBytes is refused at once, never waited for; the failure
    // carries the message that tells the user why, naming the file.
    static platform::Result<QString> read(const QString& path);
    // The message for a file the editor cannot open.
    static QString openFailure(const QString& path, files::PlainFileFault fault);

    // The three header labels of a window and command.
    static std::array<QString, 3> headerLabels(EditorWindow window, SaveCommand command);
    // Whether the command fills its header lines with values (the compose window's menu
    // writes the labels only).
    static bool headerHasValues(EditorWindow window, SaveCommand command);
    // The header block put above the body: three label lines ended by CR LF and the
    // body line, each label followed by two blanks.
    static QString headerBlock(const std::array<QString, 3>& labels,
                               const std::array<QString, 3>& values, const QString& body);
};

}  // namespace editing
