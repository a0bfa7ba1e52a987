#pragma once
// The find dialog's arithmetic on the body's plain text, without widgets. Positions are
// 1-based character positions as the dialog reports them; 0 means the last search found
// nothing.

#include <QString>

namespace editing {

class BodyFinder {
  public:
    // From the first character on.
    int find(const QString& body, const QString& needle);
    // From the last found position plus the length of the needle given now, so
    // overlapping matches are skipped and a miss makes the next search start near the top.
    int findNext(const QString& body, const QString& needle);

    int foundPosition() const { return found_; }

  private:
    int searchFrom(const QString& body, const QString& needle, int start);

    int found_ = 0;
};

}  // namespace editing
