/*
 * Serves mail headers to a Qt view as a read-only table. setHeaders() swaps the whole set, and
 * clear() uses it with an empty one. The view then pulls cells through data(), which leaves lookup
 * and range checks to text().
 */
#include "StoreList.h"

StoreList::StoreList(QObject* parent) : QAbstractTableModel(parent) {}

void StoreList::setHeaders(stores::MailHeaders headers) {
    // The swap stays between begin and end, so that attached views drop their old indexes and ask
    // for the row count again.
    beginResetModel();
    headers_ = std::move(headers);
    endResetModel();
}

void StoreList::clear() { setHeaders(stores::MailHeaders()); }

QString StoreList::text(int row, Column column) const {
    // With 5 headers, rows 0 to 4 pass and become records 1 to 5; any other row gives an empty
    // text.
    if (row < 0 || row >= headers_.count()) return {};
    const int record = row + 1;
    switch (column) {
        case SubjectColumn:
            return headers_.subject(record);
        case FromColumn:
            return headers_.from(record);
        case DateColumn:
            return headers_.date(record);
    }
    return {};
}

int StoreList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : headers_.count();
}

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
