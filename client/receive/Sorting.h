#pragma once
// The two decisions a receive session makes about every incoming mail: whether it is
// nuisance mail (its subject or sender holds one of the user's keywords) and whether
// it comes from the VIP sender. No widgets here; the session counts and files.
//
// The keyword file, ★MailData/kvldata50.data, holds one record per keyword:
//
//   offset  width  field
//        0      2  line end, always 0D 0A
//        2      2  live flag, 16-bit little-endian: 1 live, 0 to be removed
//        4    200  keyword in CP932, padded with blanks
//
// Records keep the order of registration; the same keyword may stand twice.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "Status.h"
#include "records/RecordFile.h"

namespace sorting {

inline constexpr int kSpamKeywordRecordLength = 204;
inline constexpr int kSpamKeywordFlagOffset = 2;
inline constexpr int kSpamKeywordOffset = 4;
inline constexpr int kSpamKeywordWidth = 200;
inline constexpr records::RecordLayout kSpamKeywordLayout{kSpamKeywordRecordLength,
                                                          kSpamKeywordFlagOffset};

// The keyword file and the temporary file of its compaction, in the data folder.
QString keywordFilePath();
QString keywordTempPath();
records::RecordFile keywordFile();

// A live record for a keyword already in CP932: the bytes are cut at 200 without
// splitting a double-byte character and padded with blanks.
QByteArray makeSpamKeywordRecord(QByteArrayView keywordCp932);

// The 200 bytes of a record's keyword field, decoded as they stand (padding and all).
QString keywordField(QByteArrayView record);
// What the nuisance test compares: the field up to its first NUL, without blanks at
// either end. Empty for a field of blanks only, which therefore never matches.
QString matchingKeyword(QByteArrayView record);

// Every whole record of the keyword file, record 1 first, in one block of 204-byte
// records. A missing file is created empty. The file serves at most
// records::kMaxRecords keywords: the window registers no more, and records past that
// number are not read.
platform::Result<QByteArray> readKeywordRecords();

// The nuisance test: true when a keyword stands in the subject or, failing that, in the
// sender, each with blanks removed at both ends and cut at a NUL. Characters are
// compared exactly: case, full and half width and kana kinds all count. A keyword file
// that cannot be read holds no keywords.
bool isNuisance(const QString& subject, const QString& from);

// The keyword list of the nuisance test, read once and read again only when the
// file has changed (its size or modification time), so that a long session does
// not decode the file for every mail while a keyword registered meanwhile still
// counts from the next mail on.
class KeywordList {
  public:
    explicit KeywordList(QString path) : path_(std::move(path)) {}
    // The same test as isNuisance, against the list as the file holds it now.
    bool isNuisance(const QString& subject, const QString& from);
    // Whether the list as the file holds it now has a keyword that can hit at all.
    bool mayHit();

  private:
    void refresh();

    QString path_;
    bool known_ = false;
    qint64 size_ = -1;
    qint64 modified_ = -1;  // nanoseconds
    quint64 inode_ = 0;
    QStringList keywords_;
};

// The VIP test: true when the sender, cut at a NUL and with blanks removed at both ends,
// contains the VIP address with blanks removed at both ends. An empty address makes no
// mail VIP mail.
bool isVipSender(const QString& from, const QString& vipAddress);

}  // namespace sorting
