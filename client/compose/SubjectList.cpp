/*
 * Shows a SubjectRegistry's rows as a list widget and turns mouse and drag events into calls on
 * it. The registry holds the rows, the selected row and the press point; after a command or a
 * reload syncRows() rebuilds the widget from it. A press hands over selection and position, and a
 * longer move with the left button held starts a drag. The bound background's drag events come in
 * through the event filter, and a drop there places the widget by the kept press point.
 */
#include "SubjectList.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

#include "SubjectRegistry.h"
#include "forms/Twips.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

platform::MsgIcon iconOf(compose::NoticeIcon icon) {
    switch (icon) {
        case compose::NoticeIcon::Information:
            return platform::MsgIcon::Information;
        case compose::NoticeIcon::Exclamation:
            return platform::MsgIcon::Exclamation;
        case compose::NoticeIcon::None:
            break;
    }
    return platform::MsgIcon::None;
}

void tell(const std::optional<compose::Notice>& notice) {
    if (notice) platform::services().msgBox(notice->text, QString(), iconOf(notice->icon));
}

QPointF twipsOf(QPointF px) { return px * forms::kTwipsPerPixel; }

}  // namespace

SubjectList::SubjectList(compose::SubjectRegistry& registry, QWidget* parent)
    : QListWidget(parent), registry_(registry) {
    setObjectName(u"List3"_s);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QString SubjectList::dragMimeType() { return u"application/x-tovaro-subject-list"_s; }

// clear() drops the widget's own selection, so the registry's row is set again afterwards. A load
// leaves that row at -1, and nothing is selected then.
void SubjectList::syncRows() {
    clear();
    addItems(registry_.rows());
    if (registry_.selectedRow() >= 0) setCurrentRow(registry_.selectedRow());
}

void SubjectList::refill() {
    const platform::Status loaded = registry_.LoadSubjectList();
    // Synced before any message: after a failed load the registry is empty, and the list shows so.
    syncRows();
    if (!loaded)
        platform::services().msgBox(loaded.message(), QString(), platform::MsgIcon::Exclamation);
}

void SubjectList::showAndRefill() {
    show();
    raise();
    refill();
}

void SubjectList::registerSubject() {
    tell(registry_.RegisterSubject(subjectBox_ ? subjectBox_->text() : QString()));
    syncRows();
}

void SubjectList::deleteSubject() {
    const std::optional<compose::Notice> notice = registry_.DeleteSubject(
        [](const QString& question) { return platform::services().ask(question, u"確認"_s); });
    syncRows();
    if (subjectBox_) subjectBox_->setFocus();
    tell(notice);
}

void SubjectList::mousePressEvent(QMouseEvent* event) {
    // The list selects the row under the pointer first; the pick reads that selection.
    QListWidget::mousePressEvent(event);
    const QList<QListWidgetItem*> selected = selectedItems();
    registry_.setSelectedRow(selected.isEmpty() ? -1 : row(selected.front()));
    // The event's point is relative to the viewport, but move() places the whole widget, so the
    // point is mapped to the widget's corner.
    pressPx_ = viewport()->mapTo(this, event->position().toPoint());
    pressed_ = true;
    const compose::SubjectRegistry::Pick pick = registry_.PickSubject(twipsOf(pressPx_));
    if (pick.notice) {
        tell(pick.notice);
        setFocus();
        return;
    }
    if (pick.subject && subjectBox_) subjectBox_->setText(*pick.subject);
}

void SubjectList::mouseMoveEvent(QMouseEvent* event) {
    // The drag starts once the pointer leaves the press with the button held, so that a
    // plain click stays a pick.
    if (pressed_ && (event->buttons() & Qt::LeftButton) &&
        (viewport()->mapTo(this, event->position().toPoint()) - pressPx_).manhattanLength() >=
            QApplication::startDragDistance()) {
        // Cleared before exec(), which returns only when the drag is over: one press starts one
        // drag.
        pressed_ = false;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(dragMimeType(), QByteArrayLiteral("1"));
        drag->setMimeData(data);
        drag->setPixmap(grab());
        // The picture is the whole widget, so the press point holds it under the pointer where it
        // was taken.
        drag->setHotSpot(pressPx_);
        drag->exec(Qt::MoveAction);
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void SubjectList::acceptDropsOn(QWidget* background) {
    if (background_) background_->removeEventFilter(this);
    background_ = background;
    background->setAcceptDrops(true);
    background->installEventFilter(this);
}

void SubjectList::dropAt(QPoint backgroundPx) {
    if (!background_) return;
    const QPoint at =
        compose::movedListPosition(registry_.pressPoint(), twipsOf(QPointF(backgroundPx)));
    QPoint px(forms::twipsToPx(at.x()), forms::twipsToPx(at.y()));
    // move() takes the parent's coordinates; with another parent the point goes by way of the
    // screen.
    if (parentWidget() != background_)
        px = parentWidget()->mapFromGlobal(background_->mapToGlobal(px));
    move(px);
}

// Drag enter and drag move events derive from QDropEvent, so after the type test one cast serves
// the three.
bool SubjectList::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == background_ &&
        (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop) &&
        takeBackgroundDrop(static_cast<QDropEvent*>(event)))
        return true;
    return QListWidget::eventFilter(watched, event);
}

bool SubjectList::takeBackgroundDrop(QDropEvent* drop) {
    if (!background_ || !drop->mimeData()->hasFormat(dragMimeType())) return false;
    const QPoint at = drop->position().toPoint();
    // Only the background itself takes the list; a control there leaves it where it is.
    if (background_->childAt(at)) {
        // Refused, yet reported as handled, so the background does not process this drag itself.
        drop->ignore();
        return true;
    }
    // Enter and move must be accepted as well, or Qt delivers no drop.
    drop->acceptProposedAction();
    if (drop->type() == QEvent::Drop) dropAt(at);
    return true;
}
