#pragma once
// The twelve text files behind the emoticon palette's tabs, in the folder 顔文字データ of
// the program folder. Each file is the whole text of one tab, in CP932 with CR LF.
//
// A user keeps years of collected texts here, so the save is careful: it writes a file
// only when its text changed (or the file is missing), each write replaces the file
// atomically, and a file that existed but could not be read is never written, since
// its box showed nothing of what it holds.

#include <QString>
#include <array>

#include "Status.h"

namespace editing {

class EmoticonFiles {
  public:
    static constexpr int kTabs = 12;
    // A collection larger than this is not read (and so never written over).
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // "Kao1.txt" for tab 0, "Text1.txt" to "Text11.txt" for tabs 1 to 11.
    static QString fileName(int tab);

    // The palette's folder in the program folder.
    static QString defaultFolder();

    explicit EmoticonFiles(QString folder = defaultFolder());

    // Reads all twelve files. A missing folder or file gives an empty text.
    void load();

    // The text read for a tab, with line breaks as "\n".
    const QString& text(int tab) const { return texts_[size_t(tab)]; }
    // False when the tab's file exists but could not be read.
    bool readable(int tab) const { return state_[size_t(tab)] != State::Unreadable; }

    // Writes each tab whose text differs from what was read, and each missing file;
    // creates the folder when it is missing. Unreadable files are left alone. Goes on
    // past a failing file and reports the first failure.
    platform::Status save(const std::array<QString, kTabs>& texts);

    const QString& folder() const { return folder_; }

  private:
    enum class State { Read, Missing, Unreadable };

    QString path(int tab) const;

    QString folder_;
    std::array<QString, kTabs> texts_;
    std::array<State, kTabs> state_{};
};

}  // namespace editing
