#pragma once
// Where the benchmarks keep their files.

#include <QDir>
#include <QString>

namespace bench_support {

// $TOVARO_BENCH_DIR, or a folder in the system's temporary folder.
inline QString benchDir() {
    QString dir = qEnvironmentVariable("TOVARO_BENCH_DIR");
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/tovaro-bench");
    QDir().mkpath(dir);
    return dir;
}

}  // namespace bench_support
