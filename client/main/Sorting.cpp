#include "Sorting.h"

#include "paths/ProgramFolder.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace sorting {

QString keywordFilePath() { return paths::dataPath(u"kvldata50.data"_s); }
QString keywordTempPath() { return paths::dataPath(u"KVLDATA50.TMP"_s); }
records::RecordFile keywordFile() {
    return records::RecordFile(keywordFilePath(), kSpamKeywordLayout);
}

QByteArray makeSpamKeywordRecord(QByteArrayView keywordCp932) {
    QByteArray record(kSpamKeywordRecordLength, ' ');
    record[0] = '\r';
    record[1] = '\n';
    records::setFlagOf(record.data(), kSpamKeywordLayout, 1);
    const QByteArray keyword = text::cutCp932(keywordCp932, kSpamKeywordWidth);
    record.replace(kSpamKeywordOffset, keyword.size(), keyword);
    return record;
}

QString keywordField(QByteArrayView record) {
    return text::decodeCp932(record.sliced(kSpamKeywordOffset, kSpamKeywordWidth));
}

QString matchingKeyword(QByteArrayView record) {
    return text::trimBlanks(TrimAtNul(keywordField(record)));
}

platform::Result<QByteArray> readKeywordRecords() {
    const records::RecordFile file = keywordFile();
    // Counting creates the file when it is missing, as a reader of the file always has.
    const platform::Result<int> n = file.count();
    if (!n) return n.status();
    return file.readPrefixes(kSpamKeywordRecordLength);
}

bool isNuisance(const QString& subject, const QString& from) {
    const platform::Result<QByteArray> records = readKeywordRecords();
    if (!records) return false;
    const QString s = text::trimBlanks(TrimAtNul(subject));
    const QString f = text::trimBlanks(TrimAtNul(from));
    const QByteArray& block = records.value();
    // The live flag is not looked at: a record marked for removal lives only until the
    // compaction that follows at once.
    for (qsizetype at = 0; at + kSpamKeywordRecordLength <= block.size();
         at += kSpamKeywordRecordLength) {
        const QString keyword =
            matchingKeyword(QByteArrayView(block).sliced(at, kSpamKeywordRecordLength));
        if (keyword.isEmpty()) continue;
        if (s.contains(keyword) || f.contains(keyword)) return true;
    }
    return false;
}

bool isVipSender(const QString& from, const QString& vipAddress) {
    // An address of blanks only counts as no address: trimmed, it would be the empty
    // text, which every sender contains, and every mail would go to the VIP room.
    const QString vip = text::trimBlanks(vipAddress);
    if (vip.isEmpty()) return false;
    return text::trimBlanks(TrimAtNul(from)).contains(vip);
}

}  // namespace sorting
