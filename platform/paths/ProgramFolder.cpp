#include "paths/ProgramFolder.h"

using namespace Qt::StringLiterals;

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace paths {
namespace {

// The one spelling of the data folder's name.
const QString& dataFolderName() {
    static const QString name = QStringLiteral("★MailData");
    return name;
}

QString matchComponent(const QString& folder, const QString& component) {
    if (QFileInfo::exists(folder + u'/' + component)) return component;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : entries)
        if (e.compare(component, Qt::CaseInsensitive) == 0) return e;
    if (component.compare(dataFolderName(), Qt::CaseInsensitive) == 0) return dataFolderName();
    return component;
}

}  // namespace

QString programDir() {
    const QString env = qEnvironmentVariable("TOVARO_PROGRAM_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    // Settings read before the application object exists (what start-up will show)
    // find the folder as the application object would.
    if (!QCoreApplication::instance()) return QFileInfo(u"/proc/self/exe"_s).canonicalPath();
    return QCoreApplication::applicationDirPath();
}

QString resolveUnder(const QString& base, const QString& relative) {
    // Only a '/' path is absolute; the system's own "\folder\file" texts are relative
    // to the folder they are given with.
    QString current = relative.startsWith(u'/') ? QStringLiteral("/") : QDir::cleanPath(base);
    QString path = relative;
    path.replace(u'\\', u'/');
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == u"."_s) continue;
        if (part == u".."_s) {
            current = QFileInfo(current).path();
            continue;
        }
        const QString name = matchComponent(current, part);
        current = current.endsWith(u'/') ? current + name : current + u'/' + name;
    }
    return current;
}

QString resolve(const QString& systemPath) { return resolveUnder(programDir(), systemPath); }

QString dataDir() { return resolve(dataFolderName()); }

QString dataPath(const QString& relative) { return resolveUnder(dataDir(), relative); }

}  // namespace paths
