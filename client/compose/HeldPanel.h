#pragma once
// The hold box as the compose and reply windows show it: its subjects in the window's
// list with their number beside it, and the steps of holding, recalling and deleting a
// mail, asked and reported alike in both windows.

#include <optional>

#include "HeldBox.h"

class QLineEdit;
class QListWidget;
class QWidget;

namespace compose {

class HeldPanel {
  public:
    // list shows the box's subjects, row k for record k + 1; count shows their number.
    HeldPanel(stores::Store store, QListWidget* list, QLineEdit* count)
        : box_(store), list_(list), count_(count) {}

    const HeldBox& box() const { return box_; }

    // Lists the box's subjects and their number; a box that cannot be read is reported
    // and lists nothing.
    void relist();

    // The first steps of a hold: a subject is needed (otherwise the user is told), then
    // the user's yes.
    static bool subjectGiven(const QString& subject);
    static bool agreeToHold();
    // Holds the mail once the user agreed to lose what the record cannot keep: characters
    // without a CP932 form, and what a body longer than the Body field loses. False when
    // nothing was held; a failed write was reported.
    bool hold(const HeldMail& mail) const;

    // The mail of the picked row. Nothing when no row is picked (the user is told and
    // the list takes the focus), the box cannot be read (reported) or the row has no
    // record.
    std::optional<HeldMail> picked() const;

    // Deletes the record of the row picked in the list, once the user agrees. pickFlag
    // holds "1" after a press on the list; it and the body's focus are reset whatever the
    // answer. True once the record is gone; false when nothing was picked, the user
    // declined, or the box could not be written (then the reason was shown), and nothing
    // changed.
    bool deletePicked(QLineEdit* pickFlag, QWidget* body) const;

  private:
    HeldBox box_;
    QListWidget* list_;
    QLineEdit* count_;
};

}  // namespace compose
