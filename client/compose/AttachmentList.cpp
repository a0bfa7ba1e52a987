#include "AttachmentList.h"

#include <QFileInfo>

#include "files/PlainFile.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;

namespace compose {

namespace {

// The file-title buffer holds 250 bytes, one of them the closing NUL.
constexpr qsizetype kTitleBytes = 249;

}  // namespace

QString unreadableAttachmentMessage(const QString& path) {
    return u"添付ファイルを開けません: %1"_s.arg(path);
}

QString fileTitle(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QByteArray bytes = text::encodeCp932(name);
    if (bytes.size() <= kTitleBytes) return name;
    // Cut by characters, not by the encoded bytes, so that a character without a
    // Shift-JIS form stays itself in the row instead of turning into '?'.
    const qsizetype keep = text::cutCp932(bytes, kTitleBytes).size();
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < name.size()) {
        const qsizetype step = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const qsizetype width = text::encodeCp932(name.mid(i, step)).size();
        if (used + width > keep) break;
        used += width;
        i += step;
    }
    return name.left(i);
}

platform::Status checkAttachable(const QString& path) {
    if (files::checkPlainFile(path))
        return platform::Status::failure(unreadableAttachmentMessage(path));
    return platform::Status::success();
}

platform::Status AttachmentList::take(const QString& chosen, bool replace) {
    if (chosen.isEmpty()) return platform::Status::success();
    // The dialog starts from this name next time, also after a refusal, so that the
    // user can pick a neighbour of the refused file.
    lastChosen_ = chosen;
    if (platform::Status readable = checkAttachable(chosen); !readable) return readable;
    if (replace) paths_.clear();
    paths_.append(chosen);
    titles_.append(fileTitle(chosen));
    return platform::Status::success();
}

platform::Status AttachmentList::attach(const QString& chosen) { return take(chosen, true); }

platform::Status AttachmentList::add(const QString& chosen) { return take(chosen, false); }

void AttachmentList::clear() {
    paths_.clear();
    titles_.clear();
}

void AttachmentList::dropPaths() { paths_.clear(); }

platform::Status AttachmentList::checkAll() const {
    for (const QString& path : paths_)
        if (platform::Status readable = checkAttachable(path); !readable) return readable;
    return platform::Status::success();
}

}  // namespace compose
