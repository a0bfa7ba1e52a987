#pragma once
// The compose window's subject registry without widgets: the list's rows and their
// records, the pick flag, the kept press point, and the register, pick and delete
// commands on the registry file (SubjectRecord.h). The subject box stays the compose
// window's; the commands take its text in and say what it becomes. Messages and the
// delete question come back to the caller, which shows them.

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "Status.h"

namespace compose {

enum class NoticeIcon { None, Information, Exclamation };

struct Notice {
    QString text;
    NoticeIcon icon = NoticeIcon::None;
};

inline const QString kEmptySubjectMessage = QStringLiteral("件名が空白です。保存出来ません。");
inline const QString kNoSelectionMessage = QStringLiteral("データが選択されていません");
inline const QString kDeleteQuestion =
    QStringLiteral("選択された（行、青色）データを削除します。よろしいですか");

// Where a dragged list goes when dropped at dropTwips (window coordinates) after a
// press at pressTwips (list coordinates): the point pressed lands on the drop point.
// Twips are whole numbers on screen, so the result is rounded to the nearest twip.
QPoint movedListPosition(QPointF pressTwips, QPointF dropTwips);

class SubjectRegistry {
  public:
    // The registry in Subject/kvldata12.data under the program folder.
    SubjectRegistry();

    // Refills the rows and their records from the file (created empty when missing);
    // the selection goes. A file that cannot be read leaves the list empty.
    platform::Status LoadSubjectList();
    const QStringList& rows() const { return rows_; }
    // The record a row shows (from 1), or 0 for no such row.
    int recordOfRow(int row) const;

    // The row the user selected in the list, -1 for none.
    int selectedRow() const { return selected_; }
    void setSelectedRow(int row);

    // "1" after a press on the subject list (or the compose window's address list),
    // empty after a delete.
    bool pickFlag() const { return pickFlag_; }
    void setPickFlag(bool on) { pickFlag_ = on; }
    QPointF pressPoint() const { return press_; }

    // Registers the subject box's text as the next record and refills the list.
    std::optional<Notice> RegisterSubject(const QString& subjectBox);
    // Writes a subject as the next record (the file's length / 204 + 1).
    platform::Result<int> WriteSubjectRecord(const QString& subject);

    // A press on the list at pressTwips, after the list selected the row under it:
    // the subject for the subject box, or the notice when no row is selected.
    struct Pick {
        std::optional<QString> subject;
        std::optional<Notice> notice;
    };
    Pick PickSubject(QPointF pressTwips);

    // Deletes the selected row's record after confirm(question) says yes, and refills
    // the list. The subject box stays as it is either way: a "No" means keep
    // everything, the subject the user was typing included.
    using Confirm = std::function<bool(const QString& question)>;
    std::optional<Notice> DeleteSubject(const Confirm& confirm);

  private:
    QString path_;
    QStringList rows_;
    std::vector<int> records_;
    int selected_ = -1;
    bool pickFlag_ = false;
    QPointF press_;
};

}  // namespace compose
