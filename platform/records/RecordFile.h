#pragma once
// A file of fixed-length records numbered from 1, with no header. Every record carries
// a 16-bit little-endian live flag at a fixed offset, which writers store as 1. A file
// is never changed in place to remove a record: compaction is told which records to
// drop, so that a removal cut short leaves nothing that a later one would carry out.
//
// The file is opened and closed within each call. Only whole records count: a trailing
// piece shorter than one record is never read, an append writes after the last whole
// record, and compaction drops the piece.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "Status.h"

namespace records {

struct RecordLayout {
    int length;      // bytes per record
    int flagOffset;  // offset of the live flag
};

// Record numbers and counts are 16-bit signed values, and every loop over a file looks
// one record past the last one; a file therefore holds at most this many records.
inline constexpr int kMaxRecords = 32766;

class RecordFile {
  public:
    RecordFile(QString path, RecordLayout layout) : path_(std::move(path)), layout_(layout) {}

    const QString& path() const { return path_; }
    const RecordLayout& layout() const { return layout_; }

    // The number of whole records. The file is only read, so that a file or folder that
    // cannot be written counts all the same; a missing file is created empty where the
    // folder allows it, and is a failure where it does not.
    platform::Result<int> count() const;

    // Reads record n (from 1) into buf (layout.length bytes). Gives false when no whole
    // record n exists.
    platform::Result<bool> read(int n, char* buf) const;

    // Writes the record after the last whole record and gives its number. A file
    // already holding kMaxRecords records takes no more.
    platform::Result<int> append(const char* record) const;
    // The same without waiting for the disk: for a writer that calls sync() once
    // after a series of appends, before anything relies on them being durable.
    platform::Result<int> appendUnsynced(const char* record) const;
    // Flushes the file's data to disk.
    platform::Status sync() const;
    // Cuts a trailing piece shorter than one record off the file; a missing file is
    // left missing.
    platform::Status dropTornPiece() const;
    // Cuts the file back to its first `keep` records: withdraws what a writer appended
    // last, before anyone relied on it. Not synced: sync() makes it durable. A file not
    // longer, or missing, is left as it is.
    platform::Status cutTo(int keep) const;

    // Removes the records numbered in drop (from 1, in any order) and numbers the rest
    // from 1 in their order, each kept byte for byte whatever its live flag holds. The
    // kept records are written into tempPath beside the file, flushed and renamed over
    // the file; the old file is never written, so that the file is at every moment
    // either the old one or the new one, whole. A number that names no whole record
    // fails the removal with the file as it was. An existing temporary file is
    // overwritten; bytes after the last whole record are left out.
    platform::Status compact(const QString& tempPath, const std::vector<int>& drop) const;

    // The first prefixLength bytes of every whole record, record 1 first, in one block.
    platform::Result<QByteArray> readPrefixes(int prefixLength) const;

    // The temporary file of compaction: the base name in capitals with ".TMP", beside
    // the file.
    QString defaultTempPath() const;

  private:
    friend class RecordAppender;
    platform::Result<int> appendRecord(const char* record, bool sync) const;
    // append and cutTo on the file open as fd, read and written; the cut gives whether
    // anything was cut.
    platform::Result<int> appendOpen(int fd, const char* record, bool sync) const;
    platform::Result<bool> cutOpen(int fd, int keep) const;

    QString path_;
    RecordLayout layout_;
};

// A series of appends through one open file, for a writer that adds many records in a
// row and makes them durable once (a bulk send's sent records): the file is opened by
// the first append and stays open until the appender goes. A file replaced meanwhile (a
// removal renames its new copy over it) is opened anew, so that no record goes into a
// file that is no longer the one at the path. Used from one thread at a time.
class RecordAppender {
  public:
    RecordAppender(QString path, RecordLayout layout);
    ~RecordAppender();
    RecordAppender(const RecordAppender&) = delete;
    RecordAppender& operator=(const RecordAppender&) = delete;

    // As RecordFile::appendUnsynced.
    platform::Result<int> append(const char* record);
    // The number the next append gives, as the file at the path stands now.
    platform::Result<int> next();
    // As RecordFile::cutTo, on the file at the path; made durable by the next sync().
    platform::Status cutTo(int keep);
    // Makes every record appended since the last sync durable; nothing to do when none was.
    platform::Status sync();

  private:
    platform::Status openCurrent();

    RecordFile file_;
    int fd_ = -1;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    bool unsynced_ = false;
};

// Reads and writes the live flag inside a record buffer.
std::int16_t flagOf(const char* record, const RecordLayout& layout);
void setFlagOf(char* record, const RecordLayout& layout, std::int16_t flag);

}  // namespace records
