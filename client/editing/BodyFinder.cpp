#include "BodyFinder.h"

namespace editing {

int BodyFinder::searchFrom(const QString& body, const QString& needle, int start) {
    // An empty needle would match everywhere; the dialog treats it as finding nothing.
    if (needle.isEmpty()) return found_ = 0;
    // A start before the first character (an empty needle after a miss) searches from it.
    const qsizetype from = start < 1 ? 0 : qsizetype(start) - 1;
    const qsizetype at = from > body.size() ? -1 : body.indexOf(needle, from, Qt::CaseSensitive);
    found_ = at < 0 ? 0 : int(at) + 1;
    return found_;
}

int BodyFinder::find(const QString& body, const QString& needle) {
    return searchFrom(body, needle, 1);
}

int BodyFinder::findNext(const QString& body, const QString& needle) {
    return searchFrom(body, needle, found_ + int(needle.size()));
}

}  // namespace editing
