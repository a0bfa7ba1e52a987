#pragma once
// The rows of the mail-list window: one row per record of a mail store, in record order,
// so that row r (from 0) is record r + 1. The model keeps only the header bytes of the
// records (subject, date, sender), read in one pass without the bodies, and decodes a
// row's texts when the view asks for them: opening a full store costs the same to show
// as opening a small one, since only the rows on screen are ever decoded.

#include <QAbstractTableModel>

#include "MailStore.h"

class StoreList : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { SubjectColumn = 0, FromColumn = 1, DateColumn = 2 };
    static constexpr int kColumnCount = 3;

    explicit StoreList(QObject* parent = nullptr);

    // Shows these records, replacing every row.
    void setHeaders(stores::MailHeaders headers);
    // No rows.
    void clear();

    // The text of a cell as the list shows it: decoded from CP932, ended at the first
    // NUL, without the blanks that pad the field.
    QString text(int row, Column column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    stores::MailHeaders headers_;
};
