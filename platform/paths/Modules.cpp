#include "paths/Modules.h"

#include <QCoreApplication>
#include <QLibrary>
#include <mutex>

namespace paths {

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

QStringList& missingForTests() {
    static QStringList names;
    return names;
}

}  // namespace

void (*moduleEntry(const QString& name, const char* entry, const char* builtPath))() {
    std::lock_guard guard(lock());
    if (missingForTests().contains(name)) return nullptr;
    QStringList candidates{QCoreApplication::applicationDirPath() + QStringLiteral("/lib/") + name};
    if (builtPath) candidates.append(QString::fromUtf8(builtPath));
    for (const QString& path : candidates) {
        // QLibrary keeps a loaded module for the process; a second load is a look-up.
        QLibrary module(path);
        if (!module.load()) continue;
        if (QFunctionPointer f = module.resolve(entry)) return f;
    }
    return nullptr;
}

QString missingModuleText(const QString& name, const QString& task) {
    return QStringLiteral(
               "%1に必要なファイル「lib/%2.so」が見つからないか、読み込めません。\n"
               "プログラムをインストールし直してください。")
        .arg(task, name);
}

void setMissingModulesForTests(const QStringList& names) {
    std::lock_guard guard(lock());
    missingForTests() = names;
}

}  // namespace paths
