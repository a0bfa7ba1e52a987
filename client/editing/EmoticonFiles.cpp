/*
 * Loads the text of each palette tab from its own CP932 file and writes back the tabs that
 * changed. A state per tab, set by load, decides what save may do: a missing file is created, a
 * read one is written only when its text differs, an unreadable one is left alone. Call load
 * before save, because a new object counts every tab as missing and would write over existing
 * files.
 */
#include "EmoticonFiles.h"

#include <QDir>
#include <QFileInfo>

#include "files/AtomicFile.h"
#include "files/PlainFile.h"
#include "paths/ProgramFolder.h"
#include "text/Cp932.h"

namespace editing {

QString EmoticonFiles::fileName(int tab) {
    return tab == 0 ? QStringLiteral("Kao1.txt") : QStringLiteral("Text%1.txt").arg(tab);
}

QString EmoticonFiles::defaultFolder() { return paths::resolve(QStringLiteral("顔文字データ")); }

EmoticonFiles::EmoticonFiles(QString folder) : folder_(std::move(folder)) {
    state_.fill(State::Missing);
}

QString EmoticonFiles::path(int tab) const {
    // The folder may hold the name in another letter case, as written by the system.
    return paths::resolveUnder(folder_, fileName(tab));
}

void EmoticonFiles::load() {
    for (int tab = 0; tab < kTabs; ++tab) {
        const auto i = size_t(tab);
        // Cleared first, so a tab that fails on a reload does not keep its earlier text.
        texts_[i].clear();
        const QString p = path(tab);
        const QFileInfo info(p);
        if (!info.exists()) {
            state_[i] = State::Missing;
            continue;
        }
        // A pipe or a device under the name would hold the palette's opening; such a
        // tab stays unreadable and is never written over.
        const auto bytes = files::readPlainFile(p, kMaxFileBytes);
        if (!bytes) {
            state_[i] = State::Unreadable;
            continue;
        }
        texts_[i] = text::decodeCp932(*bytes);
        // Texts are held with bare LF, the form in which save compares them.
        texts_[i].replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        state_[i] = State::Read;
    }
}

// One tab's failure does not stop the others; the first failure is what the caller gets.
platform::Status EmoticonFiles::save(const std::array<QString, kTabs>& texts) {
    platform::Status first;
    auto note = [&first](platform::Status s) {
        if (first.ok() && !s.ok()) first = std::move(s);
    };
    for (int tab = 0; tab < kTabs; ++tab) {
        const auto i = size_t(tab);
        if (state_[i] == State::Unreadable) continue;
        if (state_[i] == State::Read && texts[i] == texts_[i]) continue;
        if (!QDir().mkpath(folder_)) {
            note(platform::Status::failure(
                QStringLiteral("フォルダを作成できません: %1").arg(folder_)));
            continue;
        }
        QString crlf = texts[i];
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        const platform::Status s = files::writeAtomically(path(tab), text::encodeCp932(crlf));
        // The stored text moves on only after a successful write, so a failed tab still differs
        // and the next save tries it again.
        if (s.ok()) {
            texts_[i] = texts[i];
            state_[i] = State::Read;
        }
        note(s);
    }
    return first;
}

}  // namespace editing
