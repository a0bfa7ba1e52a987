/*
 * A cell request goes from data() through text() to StoreRows::row(), which checks the file on
 * disk, finds the block holding the row or reads it, and returns a reference into the cache.
 * text() is where the row number is bounded; StoreRows takes it as valid. Setting a store opens
 * nothing: the file is first touched when a row is asked for. The row count stays as setStore()
 * gave it, whatever happens to the file, so appended records appear only after another setStore().
 */
#include "StoreList.h"

#include <algorithm>

bool StoreRows::FileStamp::operator==(const FileStamp& o) const {
    // Size alone would miss a rewrite of equal length, and time alone a replacement carrying the
    // same time.
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
}

void StoreRows::open(const QString& path, int rows) {
    release();
    path_ = path;
    // checkFile() passes the name to stat on every row lookup, so it is encoded once here.
    encodedPath_ = QFile::encodeName(path);
    rows_ = rows;
}

void StoreRows::setBlocksKept(int blocks) {
    // At least one block, because readBlock() drops to one below the limit; a limit of 0 would
    // have dropOldest(-1) erase from an empty vector.
    blocksKept_ = std::max(blocks, 1);
    dropOldest(blocksKept_);
}

void StoreRows::dropOldest(int keep) {
    while (int(blocks_.size()) > keep) {
        auto oldest =
            std::min_element(blocks_.begin(), blocks_.end(),
                             [](const Block& a, const Block& b) { return a.used < b.used; });
        blocks_.erase(oldest);
    }
}

void StoreRows::release() {
    blocks_.clear();
    file_.close();
    stamp_ = FileStamp();
}

int StoreRows::keptRows() const {
    int n = 0;
    for (const Block& b : blocks_) n += int(b.rows.size());
    return n;
}

void StoreRows::checkFile() {
    struct stat now {};
    FileStamp seen;
    if (::stat(encodedPath_.constData(), &now) == 0)
        seen = {now.st_dev, now.st_ino, now.st_size, now.st_mtim};
    // While the file is missing or cannot be opened, no call returns here, so it is tried again on
    // each lookup.
    if (file_.isOpen() && seen == stamp_) return;
    // Another file under the name, or the same one written since: nothing kept is
    // trusted, and the file is read through a new handle.
    release();
    // The stamp predates the opening: a change between the two makes the next check differ and
    // reopen the file.
    stamp_ = seen;
    if (seen.size < 0) return;
    file_.setFileName(path_);
    // Unbuffered: each read takes a record's header, never a buffer's worth around it.
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) stamp_ = FileStamp();
}

StoreRows::Block& StoreRows::readBlock(int first) {
    // Room is made before the new block joins, since its use count is still 0 and it would be
    // dropped as the oldest.
    dropOldest(blocksKept_ - 1);
    Block block;
    block.first = first;
    // The last block may be short: with 70 rows, the block from 64 ends at min(70, 96) and holds
    // 6.
    const int last = std::min(rows_, first + kBlockRows);
    block.rows.reserve(size_t(last - first));
    QByteArray header(stores::kMailHeaderLength, '\0');
    for (int r = first; r < last; ++r) {
        // A record the file does not hold (it was cut short) shows empty cells.
        qint64 got = -1;
        if (file_.isOpen() && file_.seek(qint64(r) * stores::kMailRecordLength))
            got = file_.read(header.data(), header.size());
        // The buffer is reused for each record, so whatever a short read left unfilled still holds
        // the previous record's bytes. A failed read (-1) clears it all.
        if (got < header.size())
            std::fill(header.begin() + std::max<qint64>(got, 0), header.end(), '\0');
        const auto field = [&header](stores::MailField f) {
            return stores::readTextField(QByteArrayView(header).sliced(f.offset, f.width));
        };
        block.rows.push_back(Row{field(stores::kSubjectField), field(stores::kDateField),
                                 field(stores::kFromField)});
    }
    blocks_.push_back(std::move(block));
    return blocks_.back();
}

// The reference holds only until the next call, which may drop the block.
const StoreRows::Row& StoreRows::row(int r) {
    checkFile();
    // Row 70 belongs to the block from 70 - 6 = 64, at index 6.
    const int first = r - r % kBlockRows;
    auto kept = std::find_if(blocks_.begin(), blocks_.end(),
                             [first](const Block& b) { return b.first == first; });
    Block& block = kept != blocks_.end() ? *kept : readBlock(first);
    block.used = ++uses_;
    return block.rows[size_t(r - first)];
}

StoreList::StoreList(QObject* parent)
    : QAbstractTableModel(parent), store_(std::make_unique<StoreRows>()) {}

StoreList::~StoreList() = default;

void StoreList::setStore(const QString& path, int rows) {
    beginResetModel();
    rows_ = std::max(rows, 0);
    store_->open(path, rows_);
    endResetModel();
}

void StoreList::clear() { setStore(QString(), 0); }

void StoreList::setRowsShown(int rows) {
    // Rounded up, plus two: 50 rows give 2 + 2 = 4 blocks, and 20 rows give 3.
    const int shownBlocks = (std::max(rows, 0) + StoreRows::kBlockRows - 1) / StoreRows::kBlockRows;
    store_->setBlocksKept(std::max(3, shownBlocks + 2));
}

void StoreList::release() { store_->release(); }

int StoreList::keptRows() const { return store_->keptRows(); }

QString StoreList::text(int r, Column column) const {
    if (r < 0 || r >= rows_) return {};
    const StoreRows::Row& cells = store_->row(r);
    switch (column) {
        case SubjectColumn:
            return cells.subject;
        case FromColumn:
            return cells.from;
        case DateColumn:
            return cells.date;
    }
    return {};
}

// A valid parent is a cell, and cells have no children in a flat table.
int StoreList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int StoreList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant StoreList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return text(index.row(), Column(index.column()));
}

QVariant StoreList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case SubjectColumn:
            return QStringLiteral("Subject");
        case FromColumn:
            return QStringLiteral("From/to");
        case DateColumn:
            return QStringLiteral("Date");
    }
    return {};
}

Qt::ItemFlags StoreList::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
