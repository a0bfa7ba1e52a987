#pragma once
// The hold box as the compose and reply windows' lists show it: deleting the picked row.

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace compose {

class HeldBox;

// Deletes the record of the row picked in list, once the user agrees. pickFlag holds "1"
// after a press on the list; it and the body's focus are reset whatever the answer.
// True once the record is gone; false when nothing was picked, the user declined, or the
// box could not be written (then the reason was shown), and nothing changed.
bool deletePickedHeld(const HeldBox& box, QListWidget* list, QLineEdit* pickFlag,
                      QPlainTextEdit* body);

}  // namespace compose
