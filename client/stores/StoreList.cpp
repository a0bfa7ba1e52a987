#include "StoreList.h"

StoreList::StoreList(QObject* parent) : QAbstractTableModel(parent) {}

void StoreList::setStore(const QString& path, int rows) {
    beginResetModel();
    path_ = path;
    rows_ = std::max(rows, 0);
    rowsRead_.assign(size_t(rows_), std::nullopt);
    endResetModel();
}

void StoreList::clear() { setStore(QString(), 0); }

const StoreList::Row& StoreList::row(int r) const {
    std::optional<Row>& kept = rowsRead_[size_t(r)];
    if (kept) return *kept;
    // The header bytes of this one record, from the store as it is now: the file is
    // opened for each read and never kept open between events, since a compaction
    // replaces it. A file that cannot be read shows empty cells.
    QByteArray header;
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly) && file.seek(qint64(r) * stores::kMailRecordLength))
        header = file.read(stores::kMailHeaderLength);
    if (header.size() < stores::kMailHeaderLength)
        header.append(QByteArray(stores::kMailHeaderLength - header.size(), '\0'));
    const auto field = [&header](stores::MailField f) {
        return stores::readTextField(QByteArrayView(header).sliced(f.offset, f.width));
    };
    kept = Row{field(stores::kSubjectField), field(stores::kDateField), field(stores::kFromField)};
    return *kept;
}

QString StoreList::text(int r, Column column) const {
    if (r < 0 || r >= rows_) return {};
    const Row& cells = row(r);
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
