#pragma once
// Twelve emoticon files whose bytes a careless load and save would change: line
// ends, trailing empty lines, a missing final line break, an empty file, bytes that
// are not valid CP932 and a lone lead byte at the end.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <array>

#include "EmoticonFiles.h"
#include "support/Bytes.h"

namespace emoticon_testing {

inline std::array<QByteArray, editing::EmoticonFiles::kTabs> fixtureBytes() {
    std::array<QByteArray, editing::EmoticonFiles::kTabs> bytes;
    for (int tab = 0; tab < editing::EmoticonFiles::kTabs; ++tab)
        bytes[size_t(tab)] = "(^_^) tab " + QByteArray::number(tab) + "\r\n";
    bytes[0] = "(^_^)\r\n(;_;)\r\n\r\n\r\n";         // trailing empty lines
    bytes[1] = "\x81\x9a\x81\x99\x81\x9a";           // no final line break
    bytes[2] = "";                                   // empty
    bytes[3] = "\x82\xa0\xff\x82\xa2\r\n";           // a byte CP932 does not have
    bytes[4] = "  blanks kept  \r\n\t tab\r\n\x82";  // dangling lead byte at the end
    bytes[5] = "\r\n\r\n";                           // only line breaks
    return bytes;
}

inline void writeFixture(const QString& folder) {
    QDir().mkpath(folder);
    const auto bytes = fixtureBytes();
    for (int tab = 0; tab < editing::EmoticonFiles::kTabs; ++tab)
        testing_support::writeBytes(folder + u'/' + editing::EmoticonFiles::fileName(tab),
                                    bytes[size_t(tab)]);
}

}  // namespace emoticon_testing
