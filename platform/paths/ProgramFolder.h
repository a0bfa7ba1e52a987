#pragma once
// The program folder and the mapping of the system's own path texts to real files.
//
// The system's texts spell paths with '\' and in varying letter case ("\★MAilData\..."
// and "★MailData" name one folder). resolve() maps such a text to the file that exists,
// matching each component without regard to case, and keeps the canonical spelling
// for what does not exist yet, so that creating a file puts it in the one right place.

#include <QString>

namespace paths {

// The folder that holds the client: $TOVARO_PROGRAM_DIR when set, otherwise the folder
// of the running executable.
QString programDir();

// The data folder in the program folder.
QString dataDir();

// A path relative to the program folder (or an absolute one), with '\' or '/' between
// components, mapped to the real file.
QString resolve(const QString& systemPath);

// The same, relative to the data folder.
QString dataPath(const QString& relative);

// The same, relative to any folder.
QString resolveUnder(const QString& base, const QString& relative);

}  // namespace paths
