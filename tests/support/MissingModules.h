#pragma once
// The program's modules as a program folder would have them that lacks some of them,
// or holds a stale copy of another version: while a guard lives, the program loads its
// modules from a folder of the guard's own, which holds the build's modules but for
// the ones named. A module the process has loaded already does not count: the program
// looks in the folder at every use.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

class ModuleFolder {
  public:
    enum class Unusable { Missing, OtherVersion };

    // The named modules are left out, or taken from the modules of another version.
    ModuleFolder(const QStringList& names, Unusable how) : built_(qgetenv("TOVARO_MODULE_DIR")) {
        EXPECT_FALSE(built_.isEmpty()) << "TOVARO_MODULE_DIR names the build's modules";
        const QString from = QFile::decodeName(built_);
        for (const QString& file : QDir(from).entryList({QStringLiteral("*.so")}, QDir::Files)) {
            QString source = from + u'/' + file;
            if (names.contains(file.chopped(3))) {
                if (how == Unusable::Missing) continue;
                source = QStringLiteral(TOVARO_OTHER_VERSION_MODULES) + u'/' + file;
            }
            EXPECT_TRUE(QFile::link(source, folder_.filePath(file))) << qPrintable(source);
        }
        qputenv("TOVARO_MODULE_DIR", QFile::encodeName(folder_.path()));
    }
    ~ModuleFolder() { qputenv("TOVARO_MODULE_DIR", built_); }
    ModuleFolder(const ModuleFolder&) = delete;
    ModuleFolder& operator=(const ModuleFolder&) = delete;

  private:
    QByteArray built_;
    QTemporaryDir folder_;
};

struct MissingModules : ModuleFolder {
    explicit MissingModules(const QStringList& names) : ModuleFolder(names, Unusable::Missing) {}
};

}  // namespace testing_support
