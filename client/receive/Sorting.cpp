#include "Sorting.h"

#include <sys/stat.h>

#include <QFile>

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

namespace {

// The keywords that can match, in file order. The live flag is not looked at: a
// keyword leaves the file only by the compaction that drops its record.
QStringList matchingKeywords(const QByteArray& block) {
    QStringList out;
    for (qsizetype at = 0; at + kSpamKeywordRecordLength <= block.size();
         at += kSpamKeywordRecordLength) {
        QString keyword =
            matchingKeyword(QByteArrayView(block).sliced(at, kSpamKeywordRecordLength));
        if (!keyword.isEmpty()) out.append(std::move(keyword));
    }
    return out;
}

bool anyIn(const QStringList& keywords, const QString& subject, const QString& from) {
    const QString s = text::trimBlanks(TrimAtNul(subject));
    const QString f = text::trimBlanks(TrimAtNul(from));
    for (const QString& keyword : keywords)
        if (s.contains(keyword) || f.contains(keyword)) return true;
    return false;
}

}  // namespace

bool isNuisance(const QString& subject, const QString& from) {
    const platform::Result<QByteArray> records = readKeywordRecords();
    if (!records) return false;
    return anyIn(matchingKeywords(records.value()), subject, from);
}

void KeywordList::refresh() {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path_);
    const bool exists = ::stat(name.constData(), &st) == 0;
    const qint64 size = exists ? qint64(st.st_size) : -1;
    const qint64 modified =
        exists ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : -1;
    const quint64 inode = exists ? quint64(st.st_ino) : 0;
    if (known_ && exists && size == size_ && modified == modified_ && inode == inode_) return;
    const records::RecordFile file(path_, kSpamKeywordLayout);
    // Counting creates the file when it is missing, as a reader of the file always has.
    const platform::Result<int> n = file.count();
    const platform::Result<QByteArray> block =
        n ? file.readPrefixes(kSpamKeywordRecordLength) : platform::Result<QByteArray>(n.status());
    // A file that cannot be read holds no keywords, and is tried again next time.
    keywords_ = block ? matchingKeywords(block.value()) : QStringList();
    known_ = exists && bool(block);
    size_ = size;
    modified_ = modified;
    inode_ = inode;
}

bool KeywordList::isNuisance(const QString& subject, const QString& from) {
    refresh();
    return anyIn(keywords_, subject, from);
}

bool KeywordList::mayHit() {
    refresh();
    return !keywords_.isEmpty();
}

bool isVipSender(const QString& from, const QString& vipAddress) {
    // An address of blanks only counts as no address: trimmed, it would be the empty
    // text, which every sender contains, and every mail would go to the VIP room.
    const QString vip = text::trimBlanks(vipAddress);
    if (vip.isEmpty()) return false;
    return text::trimBlanks(TrimAtNul(from)).contains(vip);
}

}  // namespace sorting
