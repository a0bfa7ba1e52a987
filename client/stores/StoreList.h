#pragma once
// The rows of the mail-list window: one row per record of a mail store, in record order,
// so that row r (from 0) is record r + 1. The number of rows comes from the file's
// length; a row's header (subject, date, sender; never the body) is read and decoded
// when the view asks for it. Opening a full store therefore costs the same as opening a
// small one: only the rows on screen are ever read.
//
// The store file stays open while the list shows it, and the decoded rows around those
// on screen are kept, a block at a time, in a cache of a few blocks more than the view
// shows. Both are tied to the file as it stands: when the file on disk is another one
// (a compaction replaced it), or was written since (a receive appended to it), the next
// read drops every kept row and reopens it, so a kept row never outlives its bytes.

#include <sys/stat.h>

#include <QAbstractTableModel>
#include <QFile>
#include <memory>
#include <vector>

#include "MailStore.h"

// The headers of a store's records, read from the file kept open and kept a block at
// a time, at most a given number of blocks.
class StoreRows {
  public:
    struct Row {
        QString subject, date, from;
    };
    // Rows are read and kept this many at a time.
    static constexpr int kBlockRows = 32;

    // The store file at path, with this many rows (records from 1).
    void open(const QString& path, int rows);
    // Keep at most this many blocks; the oldest used go first.
    void setBlocksKept(int blocks);
    // Closes the file and forgets every kept row; the next read opens it again.
    void release();

    // Row r (from 0, below the row count): checks the file first, then reads the
    // row's block when it is not kept.
    const Row& row(int r);
    int keptRows() const;

  private:
    struct Block {
        int first = 0;
        quint64 used = 0;
        std::vector<Row> rows;
    };
    // What identifies the bytes the kept rows came from.
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const FileStamp& o) const;
    };

    void checkFile();
    Block& readBlock(int first);
    void dropOldest(int keep);

    QString path_;
    QByteArray encodedPath_;
    int rows_ = 0;
    int blocksKept_ = 3;
    QFile file_;
    FileStamp stamp_;
    quint64 uses_ = 0;
    std::vector<Block> blocks_;
};

class StoreList : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { SubjectColumn = 0, FromColumn = 1, DateColumn = 2 };
    static constexpr int kColumnCount = 3;

    explicit StoreList(QObject* parent = nullptr);
    ~StoreList() override;

    // Shows the first `rows` records of the store file at path, replacing every row.
    void setStore(const QString& path, int rows);
    // No rows.
    void clear();

    // How many rows the view shows at most: the cache keeps those and a block on
    // either side.
    void setRowsShown(int rows);
    // Closes the store file and forgets every kept row, before the file is replaced
    // (a delete, a compaction); the next read opens it again.
    void release();

    // The text of a cell as the list shows it: decoded from CP932, ended at the first
    // NUL, without the blanks that pad the field.
    QString text(int row, Column column) const;

    // How many rows are kept now.
    int keptRows() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    int rows_ = 0;
    // Reading fills the cache without changing what the model answers.
    std::unique_ptr<StoreRows> store_;
};
