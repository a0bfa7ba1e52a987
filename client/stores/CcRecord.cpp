/*
 * Keeps the extra recipients of a mail as fixed-length CP932 records: WriteCcRecord() appends one,
 * readCcAddresses() reads them in file order and clearCcFile() removes them. An address is checked
 * by makeCcRecord() before the file is opened for it, so a refused one leaves the list as it was.
 */
#include "CcRecord.h"

#include <QStringList>
#include <numeric>
#include <vector>

#include "paths/ProgramFolder.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace stores {

QString ccFilePath() { return paths::dataPath(u"kvldata100.data"_s); }
QString ccTempPath() { return paths::dataPath(u"KVLDATA100.TMP"_s); }
records::RecordFile ccFile() { return records::RecordFile(ccFilePath(), kCcLayout); }

std::optional<QByteArray> makeCcRecord(const QString& address) {
    if (!text::encodeCp932Exact(address)) return std::nullopt;
    // The blanks pad the address field; the flag then takes bytes 0 and 1, and the address 2 to
    // 91.
    QByteArray record(kCcRecordLength, ' ');
    writeTextField(record.data(), kCcAddressField, address);
    records::setFlagOf(record.data(), kCcLayout, 1);
    return record;
}

QString ccAddress(QByteArrayView record) {
    return readTextField(record.sliced(kCcAddressField.offset, kCcAddressField.width));
}

platform::Result<int> WriteCcRecord(const QString& address) {
    const std::optional<QByteArray> record = makeCcRecord(address);
    if (!record)
        return platform::Status::failure(
            u"メールアドレスに使えない文字が含まれています：%1\n"
            u"この文字を除いてから追加して下さい。"_s.arg(
                text::charactersWithoutCp932(address).join(QString())));
    return ccFile().append(record->constData());
}

platform::Status clearCcFile() {
    const records::RecordFile file = ccFile();
    // Counting creates a missing file, which the clear then leaves empty.
    const platform::Result<int> n = file.count();
    if (!n) return n.status();
    // Names every record for removal: a count of 3 gives 1, 2, 3, since records are numbered from
    // 1. A count of 0 gives an empty list, and the compaction still runs.
    std::vector<int> all(size_t(n.value()));
    std::iota(all.begin(), all.end(), 1);
    return file.compact(ccTempPath(), all);
}

platform::Result<QStringList> readCcAddresses() {
    const records::RecordFile file = ccFile();
    const platform::Result<int> n = file.count();
    if (!n) return n.status();
    const platform::Result<QByteArray> block = file.readPrefixes(kCcRecordLength);
    if (!block) return block.status();
    QStringList out;
    const QByteArray& bytes = block.value();
    // The prefix asked for is the whole record, so the records lie end to end. A remainder shorter
    // than a record is passed over: 200 bytes give the records at 0 and 92, and the loop stops at
    // 184 because 276 is past the end.
    for (qsizetype at = 0; at + kCcRecordLength <= bytes.size(); at += kCcRecordLength)
        out << ccAddress(QByteArrayView(bytes).sliced(at, kCcRecordLength));
    return out;
}

}  // namespace stores
