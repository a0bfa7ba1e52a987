#pragma once
// The rows of the address book's list: one row per record of the book, in record
// order, so that row r (from 0) is record r + 1; the first column shows the address,
// the second the name. The number of rows comes from the file's length; a row is read
// and decoded when the view first asks for it, and then kept, so that a full book opens
// as fast as a short one.

#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "AddressRecord.h"

class AddressList : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { AddressColumn = 0, NameColumn = 1 };
    static constexpr int kColumnCount = 2;

    explicit AddressList(QObject* parent = nullptr);

    // Shows the first `rows` records of the book at path, replacing every row.
    void setBook(const QString& path, int rows);

    // The text of a cell as the list shows it.
    QString text(int row, Column column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const stores::AddressEntry& row(int r) const;

    QString path_;
    int rows_ = 0;
    mutable std::vector<std::optional<stores::AddressEntry>> rowsRead_;
};
