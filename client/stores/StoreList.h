#pragma once
// The rows of the mail-list window: one row per record of a mail store, in record order,
// so that row r (from 0) is record r + 1. The number of rows comes from the file's
// length; a row's header (subject, date, sender; never the body) is read and decoded
// when the view first asks for it, and then kept. Opening a full store therefore costs
// the same as opening a small one: only the rows on screen are ever read.

#include <QAbstractTableModel>
#include <QFile>
#include <optional>
#include <vector>

#include "MailStore.h"

class StoreList : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { SubjectColumn = 0, FromColumn = 1, DateColumn = 2 };
    static constexpr int kColumnCount = 3;

    explicit StoreList(QObject* parent = nullptr);

    // Shows the first `rows` records of the store file at path, replacing every row.
    void setStore(const QString& path, int rows);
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
    struct Row {
        QString subject, date, from;
    };
    const Row& row(int r) const;

    QString path_;
    int rows_ = 0;
    mutable std::vector<std::optional<Row>> rowsRead_;
};
