/*
 * Reading reports failure through its result, writing by an exception.
 */
#pragma once
// Reading and writing whole files as bytes in tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <stdexcept>

#include "support/QtPrinters.h"

namespace testing_support {

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty bytes as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Old content is dropped first; a short write throws too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

}  // namespace testing_support
