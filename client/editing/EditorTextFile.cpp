/*
 * Turns body text into the bytes of a CP932 file and back, and builds the header block for saving
 * with a header. On the way out, withCrLf unifies the breaks, encodeCp932 makes the bytes and
 * write stores them; on the way in, read fetches the bytes under a size limit and openedText cuts
 * them into lines. The class keeps no state, so its text functions depend on their arguments
 * alone.
 */
#include "EditorTextFile.h"

#include "files/AtomicFile.h"
#include "files/PlainFile.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;

namespace editing {

// The counter goes 0, 1, 2, 1, 2 and so on, so it can't overflow however often the key is pressed.
// Odd means the style is on: from 0 or 2 the press gives 1 and true, from 1 it gives 2 and false.
bool advanceToggle(qint16& counter) {
    if (counter % 2 != 0) {
        counter = 2;
        return false;
    }
    counter = 1;
    return true;
}

QString EditorTextFile::untitledName() { return u"新規作成.TXT"_s; }

QString EditorTextFile::dialogFilter() { return u"txtファイル(*.txt,*.ini) (*.txt *.ini)"_s; }

QString EditorTextFile::dialogTitle() { return u"ファイルを開く"_s; }

// For "C:\a\b.txt" the last backslash is at 4, which gives "C:\a\" here and "b.txt" from
// fileNameOfPath.
QString EditorTextFile::folderOfPath(const QString& path) {
    const qsizetype at = path.lastIndexOf(u'\\');
    return at < 0 ? path : path.left(at + 1);
}

QString EditorTextFile::fileNameOfPath(const QString& path) {
    const qsizetype at = path.lastIndexOf(u'\\');
    return at < 0 ? path : path.mid(at + 1);
}

QString EditorTextFile::withCrLf(const QString& body) {
    QString out;
    out.reserve(body.size() + body.size() / 16);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // An existing CR LF is copied as a pair and its LF skipped; otherwise the LF would be seen
        // again and give a second break. "a\r\nb\nc" becomes "a\r\nb\r\nc".
        if (c == u'\r' && i + 1 < body.size() && body.at(i + 1) == u'\n') {
            out += u"\r\n"_s;
            ++i;
        } else if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            // The body box keeps its breaks as paragraph ends; a file holds them as CR LF.
            out += u"\r\n"_s;
        } else {
            out += c;
        }
    }
    return out;
}

// An empty body still gives the two bytes of the closing CR LF, whereas plainBytes gives none.
QByteArray EditorTextFile::savedBytes(const QString& body) {
    return text::encodeCp932(withCrLf(body) + u"\r\n"_s);
}

// A text with one typed "?" and two characters lacking a CP932 form encodes to three "?", and 3 -
// 1 = 2.
qsizetype EditorTextFile::charactersWithoutCp932(const QString& text) {
    // Each such character becomes exactly one "?", and nothing else encodes as one.
    return text::encodeCp932(text).count('?') - text.count(u'?');
}

QString EditorTextFile::lossQuestion(qsizetype count) {
    return u"Shift_JIS（CP932）で保存できない文字が %1 文字あります。\n"
           u"保存すると、これらの文字は「?」に置き換わります。\n"
           u"このまま保存しますか？"_s.arg(count);
}

QByteArray EditorTextFile::plainBytes(const QString& body) {
    return text::encodeCp932(withCrLf(body));
}

QString EditorTextFile::openedText(const QByteArray& bytes) {
    // CR and LF never occur as the second byte of a double-byte character, so the
    // lines can be cut after decoding.
    const QString all = text::decodeCp932(bytes);
    QString out;
    out.reserve(all.size() + 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i) != u'\r') continue;
        out += QStringView(all).mid(start, i - start);
        out += u"\r\n"_s;
        // The LF of a CR LF pair is skipped so that it does not open the next line. "a\rb\nc"
        // gives "a\r\nb\nc\r\n": the lone LF stays where it was.
        if (i + 1 < all.size() && all.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    // A last line without a break gets one; a text that ended in a break, or an empty one, gets
    // nothing more.
    if (start < all.size()) {
        out += QStringView(all).mid(start);
        out += u"\r\n"_s;
    }
    return out;
}

platform::Status EditorTextFile::write(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return platform::Status::failure(u"no file name"_s);
    return files::writeAtomically(path, bytes);
}

platform::Result<QString> EditorTextFile::read(const QString& path) {
    files::PlainFileFault fault{};
    const auto bytes = files::readPlainFile(path, kMaxFileBytes, files::Oversize::Refuse, &fault);
    // The fault filled in by the read picks the wording, so the caller can show the failure as it
    // is.
    if (!bytes) return platform::Status::failure(openFailure(path, fault));
    return openedText(*bytes);
}

QString EditorTextFile::openFailure(const QString& path, files::PlainFileFault fault) {
    // The first line reads as the attachment's refusal does, so one fault meets one
    // wording; the second says what to do about it.
    QString why;
    switch (fault) {
        case files::PlainFileFault::Missing:
            why = u"ファイルが見つかりません。"_s;
            break;
        case files::PlainFileFault::Folder:
            why = u"フォルダーは開けません。テキストファイルを選んでください。"_s;
            break;
        case files::PlainFileFault::NotAFile:
            why = u"通常のファイルではありません（名前付きパイプや装置は開けません）。"_s;
            break;
        case files::PlainFileFault::Unreadable:
            why = u"読み取りが許可されていないか、読み取り中にエラーが起きました。"_s;
            break;
        case files::PlainFileFault::TooLarge:
            // The number follows the constant: 64 * 1024 * 1024 bytes reads as 64MB.
            why = u"%1MB を超えるファイルは開けません。"_s.arg(kMaxFileBytes / (1024 * 1024));
            break;
    }
    // Both values go in with one arg call, so a "%2" inside the path is not taken for a
    // placeholder.
    return u"ファイルを開けません: %1\n%2"_s.arg(path, why);
}

// Only the middle label varies. In the reply window the two commands differ just in the case of
// "to:", and the list window has one set for both.
std::array<QString, 3> EditorTextFile::headerLabels(EditorWindow window, SaveCommand command) {
    if (window == EditorWindow::Compose)
        return command == SaveCommand::Menu
                   ? std::array<QString, 3>{u"Subject:"_s, u"From:"_s, u"Date:"_s}
                   : std::array<QString, 3>{u"Subject:"_s, u"To:"_s, u"Date:"_s};
    if (window == EditorWindow::Reply)
        return {u"Subject:"_s, command == SaveCommand::Menu ? u"to:"_s : u"To:"_s, u"Date:"_s};
    return {u"Subject:"_s, u"From:"_s, u"Date:"_s};
}

bool EditorTextFile::headerHasValues(EditorWindow window, SaveCommand command) {
    return !(window == EditorWindow::Compose && command == SaveCommand::Menu);
}

QString EditorTextFile::headerBlock(const std::array<QString, 3>& labels,
                                    const std::array<QString, 3>& values, const QString& body) {
    QString out;
    for (std::size_t i = 0; i < labels.size(); ++i)
        out += labels[i] + u"  "_s + values[i] + u"\r\n"_s;
    // The body follows with its breaks untouched; withCrLf can take the mix, since it keeps the CR
    // LFs written above.
    return out + u"Body:  "_s + body;
}

}  // namespace editing
