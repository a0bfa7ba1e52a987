/*
 * Serves the address book to a table view, reading records only on demand. setBook merely sizes an
 * empty cache; data goes through text to row, which fills a slot on its first request and answers
 * from it afterwards. A change to the book's file therefore reaches rows already seen only after
 * another setBook.
 */
#include "AddressList.h"

#include <QFile>

using namespace Qt::StringLiterals;

AddressList::AddressList(QObject* parent) : QAbstractTableModel(parent) {}

void AddressList::setBook(const QString& path, int rows) {
    beginResetModel();
    path_ = path;
    rows_ = std::max(rows, 0);
    rowsRead_.assign(size_t(rows_), std::nullopt);
    endResetModel();
}

// Needs 0 <= r < rows_, which text checks first, as the vector access is unchecked.
const stores::AddressEntry& AddressList::row(int r) const {
    std::optional<stores::AddressEntry>& kept = rowsRead_[size_t(r)];
    if (kept) return *kept;
    // The book as it is now: the file is opened for each read and never kept open,
    // since a deletion replaces it. A record that cannot be read shows empty cells.
    QByteArray record;
    QFile file(path_);
    // Records lie end to end with no header before them, so row 2 starts at twice the record
    // length.
    if (file.open(QIODevice::ReadOnly) && file.seek(qint64(r) * stores::kAddressRecordLength))
        record = file.read(stores::kAddressRecordLength);
    // A short or failed read is filled up with NULs to full length, and that result is kept like a
    // good one.
    if (record.size() < stores::kAddressRecordLength)
        record.append(QByteArray(stores::kAddressRecordLength - record.size(), '\0'));
    kept = stores::addressEntry(record);
    return *kept;
}

QString AddressList::text(int r, Column column) const {
    if (r < 0 || r >= rows_) return {};
    return column == AddressColumn ? row(r).address : row(r).name;
}

int AddressList::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int AddressList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant AddressList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return text(index.row(), Column(index.column()));
}

QVariant AddressList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == AddressColumn) return u"Address"_s;
    if (section == NameColumn) return u"Name"_s;
    return {};
}

Qt::ItemFlags AddressList::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
